#pragma once
// The magnetometer calibration as the sensor stores it: the combined matrix
// row by row, then the offset, each as a little-endian single-precision float.

#include "calibration/calibration_outcome.h"

#include <Eigen/Core>

#include <QByteArray>

namespace zirn {

// (elements of `combined` + elements of `offset`) × 4 bytes; 48 for a 3×3
// matrix and a 1×3 offset. Refuses empty input and anything that is not a
// finite single-precision value, so a broken calibration never reaches the
// sensor.
Outcome<QByteArray> packCoefficientBlock(const Eigen::MatrixXd& combined, const Eigen::MatrixXd& offset);

}  // namespace zirn
