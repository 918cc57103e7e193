#pragma once
// How much the magnetic field's magnitude varies over the collected samples
// before and after a calibration: the figure a user sees to judge the run.

#include <Eigen/Core>
#include <optional>
#include <string>

#include "calibration/calibration_solver.h"

namespace zirn {

struct FieldSpread {
  double before_percent = 0.0;  // standard deviation of |field| over its mean
  double after_percent = 0.0;   // the same for (raw - offset) * matrix
  int samples = 0;
};

// Nothing without samples, with lists of unequal length, or when a figure is
// not a finite number.
std::optional<FieldSpread> fieldSpread(const CalibrationSamples& samples, const Eigen::RowVector3d& offset,
                                       const Eigen::Matrix3d& matrix);
// With the offset and matrix the solution sends to the sensor.
std::optional<FieldSpread> fieldSpread(const CalibrationSamples& samples, const CalibrationSolution& solution);

// "Field spread: 31 % → 2 % over 487 samples", whole percents.
std::string fieldSpreadText(const FieldSpread& spread);

}  // namespace zirn
