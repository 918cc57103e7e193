// zirn-calibrate SAMPLES.csv: prints the magnetometer calibration of the
// recorded samples as JSON.
#include "calibration/calibrate_command.h"

#include <iostream>

int main(int argc, char** argv) {
  return zirn::runCalibrateCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
