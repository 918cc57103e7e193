#pragma once
// zirn-calibrate: the solver run offline on a CSV file of recorded samples.

#include "calibration/calibration_outcome.h"
#include "calibration/calibration_solver.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

inline constexpr std::string_view kSamplesHeader = "magX,magY,magZ,accX,accY,accZ";

// Header line kSamplesHeader, then one sample of six numbers per line. Blank
// lines are ignored; fewer than ten samples are refused.
Outcome<CalibrationSamples> readSamplesCsv(std::string_view text);

// The solution as one JSON object on one line.
std::string calibrationJson(const CalibrationSolution& solution);

inline constexpr std::string_view kCalibrateUsage =
    "Usage: zirn-calibrate SAMPLES.csv\n"
    "Prints the magnetometer calibration of recorded samples as one JSON object.\n"
    "SAMPLES.csv holds the header line magX,magY,magZ,accX,accY,accZ, then one\n"
    "sample of six numbers per line; at least ten samples.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays this help.\n"
    "  -v, --version  Displays version information.\n";

// --help or --version anywhere prints the usage or the version on `out`,
// status 0. A file named like an option is passed as ./--help.
// The command with its arguments (program name excluded): JSON on `out` and
// status 0, or one error line on `err` and status 1.
int runCalibrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zirn
