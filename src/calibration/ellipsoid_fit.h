#pragma once
// Least-squares ellipsoid fit of one sensor's samples: the quadric through the
// points, its centre (the offset) and an upper-triangular shape matrix.

#include "calibration/calibration_outcome.h"

#include <Eigen/Core>

#include <complex>
#include <span>

namespace zirn {

// The quadric needs ten coefficients, so fewer samples leave it undetermined.
inline constexpr std::size_t kMinimumCalibrationSamples = 10;

struct EllipsoidFit {
  Eigen::Matrix<double, 10, 1> d;  // d1 … d10 of the quadric, d1 = 1
  Eigen::RowVector3d offset;
  Eigen::Matrix3cd shape;
};

// `matrix` with two columns appended: each value squared and rounded to six
// decimals, then the values themselves.
Eigen::MatrixXd appendSquaresAndValues(std::span<const double> values,
                                                            const Eigen::MatrixXd& matrix);

// N×10 design matrix: X², X, Y², Y, Z², Z, X·Y, Y·Z, X·Z, 1.
Eigen::MatrixXd ellipsoidDesignMatrix(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z);

// Coefficient k (1-based) of a one-column matrix, as a complex number.
std::complex<double> coefficientAt(const Eigen::VectorXd& column, int k);

// Plain complex matrix product; mismatched sizes give a zero matrix of A's
// rows by B's columns.
Eigen::MatrixXcd multiplyComplex(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b);

// Principal square root. A negative real has the root +i·sqrt(−x), whatever
// the sign of its zero imaginary part (std::sqrt turns (x, −0.0) into −i·…).
std::complex<double> principalSqrt(std::complex<double> z);

// Offset and shape of the quadric with coefficients d (d1 = 1). Fails when
// the quadric has no centre or a result is not finite.
Outcome<EllipsoidFit> ellipsoidFromCoefficients(const Eigen::Matrix<double, 10, 1>& d);

// Right singular vectors V (10×10) of the design matrix, columns ordered by
// singular value, largest first. Fails on unequal lists, fewer than ten
// samples or a sample that is not finite.
Outcome<Eigen::MatrixXd> ellipsoidSingularVectors(std::span<const double> x, std::span<const double> y,
                                                    std::span<const double> z);

// The quadric of V's last column, scaled to d1 = 1, with its offset and shape.
Outcome<EllipsoidFit> ellipsoidFromSingularVectors(const Eigen::MatrixXd& v);

// The whole fit of one sensor's three sample lists.
Outcome<EllipsoidFit> fitEllipsoid(std::span<const double> x, std::span<const double> y,
                                    std::span<const double> z);

}  // namespace zirn
