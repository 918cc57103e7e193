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

// The command with its arguments (program name excluded): JSON on `out` and
// status 0, or one error line on `err` and status 1.
int runCalibrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zirn
