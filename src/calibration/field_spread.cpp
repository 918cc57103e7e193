/*
 * Compares how evenly the field's magnitude is spread with and without a correction, and words the
 * result for display.
 */
#include "calibration/field_spread.h"

#include <cmath>

namespace zirn {

namespace {
// This is the population deviation, divided by n. Magnitudes 40 and 60 have mean 50 and deviation
// 10, which gives 20 percent.
double relativeSpreadPercent(const Eigen::ArrayXd& magnitude) {
  const double mean = magnitude.mean();
  return 100.0 * std::sqrt((magnitude - mean).square().mean()) / mean;
}
}  // namespace

std::optional<FieldSpread> fieldSpread(const CalibrationSamples& s, const Eigen::RowVector3d& offset,
                                       const Eigen::Matrix3d& matrix) {
  const std::size_t n = s.magX.size();
  if (n == 0 || s.magY.size() != n || s.magZ.size() != n) return std::nullopt;
  Eigen::MatrixX3d raw(Eigen::Index(n), 3);
  for (std::size_t i = 0; i < n; ++i) raw.row(Eigen::Index(i)) << s.magX[i], s.magY[i], s.magZ[i];
  // Samples are rows, so the offset is subtracted first and the matrix multiplies from the right.
  const Eigen::MatrixX3d corrected = (raw.rowwise() - offset) * matrix;
  FieldSpread spread{relativeSpreadPercent(raw.rowwise().norm().array()),
                     relativeSpreadPercent(corrected.rowwise().norm().array()), int(n)};
  // Samples that are all zero have mean 0, and 0 / 0 gives NaN. Refusing it here keeps non-finite
  // figures away from std::lround in the text.
  if (!std::isfinite(spread.before_percent) || !std::isfinite(spread.after_percent)) return std::nullopt;
  return spread;
}

std::optional<FieldSpread> fieldSpread(const CalibrationSamples& samples, const CalibrationSolution& solution) {
  return fieldSpread(samples, solution.mag.offset, solution.alignment.matrix);
}

std::string fieldSpreadText(const FieldSpread& spread) {
  return "Field spread: " + std::to_string(std::lround(spread.before_percent)) + " % \u2192 " +
         std::to_string(std::lround(spread.after_percent)) + " % over " + std::to_string(spread.samples) + " samples";
}

}  // namespace zirn
