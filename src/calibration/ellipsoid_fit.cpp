/*
 * Fits a general quadric to three sample lists and reads an offset and a shape matrix from its
 * coefficients. Data runs one way: checked samples become a design matrix, its decomposition gives
 * V, V's last column is scaled into d, and d gives the result. A caller that already has V can
 * enter halfway. No state is kept between calls, and a failing stage returns its error instead of
 * a partial fit.
 */
#include "calibration/ellipsoid_fit.h"

#include "text/number_text.h"

#include <Eigen/LU>
#include <Eigen/SVD>

#include <cmath>
#include <string>

namespace zirn {

namespace {

using Complex = std::complex<double>;

bool allFinite(const Eigen::Matrix3cd& m) {
  return m.real().allFinite() && m.imag().allFinite();
}

}  // namespace

// Column order matters, since the design matrix is built by repeated calls that each add a pair at
// the right. The value 0.0123 gives 0.000151 and 0.0123: only the square is rounded. Unless
// `matrix` has no columns, it needs one row per value.
Eigen::MatrixXd appendSquaresAndValues(std::span<const double> values,
                                                            const Eigen::MatrixXd& matrix) {
  const auto rows = static_cast<Eigen::Index>(values.size());
  Eigen::MatrixXd out(rows, matrix.cols() + 2);
  if (matrix.cols() > 0) out.leftCols(matrix.cols()) = matrix;
  for (Eigen::Index i = 0; i < rows; ++i) {
    const double v = values[static_cast<std::size_t>(i)];
    out(i, matrix.cols()) = roundToDecimals(v * v, 6);
    out(i, matrix.cols() + 1) = v;
  }
  return out;
}

Eigen::MatrixXd ellipsoidDesignMatrix(std::span<const double> x, std::span<const double> y,
                                        std::span<const double> z) {
  const auto rows = static_cast<Eigen::Index>(x.size());
  Eigen::MatrixXd d(rows, 0);
  d = appendSquaresAndValues(x, d);
  d = appendSquaresAndValues(y, d);
  d = appendSquaresAndValues(z, d);
  // Resizing keeps columns 0 to 5 but leaves the four new ones unset, so the loop must write each
  // of them. The sample (1, 2, 3) becomes 1, 1, 4, 2, 9, 3, 2, 6, 3, 1.
  d.conservativeResize(Eigen::NoChange, 10);
  for (Eigen::Index i = 0; i < rows; ++i) {
    const auto s = static_cast<std::size_t>(i);
    d(i, 6) = x[s] * y[s];
    d(i, 7) = y[s] * z[s];
    d(i, 8) = x[s] * z[s];
    d(i, 9) = 1.0;
  }
  return d;
}

Complex coefficientAt(const Eigen::VectorXd& column, int k) { return {column(k - 1), 0.0}; }

Eigen::MatrixXcd multiplyComplex(const Eigen::MatrixXcd& a, const Eigen::MatrixXcd& b) {
  Eigen::MatrixXcd out = Eigen::MatrixXcd::Zero(a.rows(), b.cols());
  if (a.cols() != b.rows()) return out;
  for (Eigen::Index i = 0; i < a.rows(); ++i)
    for (Eigen::Index j = 0; j < b.cols(); ++j) {
      Complex sum(0.0, 0.0);
      for (Eigen::Index k = 0; k < a.cols(); ++k) sum += a(i, k) * b(k, j);
      out(i, j) = sum;
    }
  return out;
}

Complex principalSqrt(Complex z) {
  // A NaN real part fails both comparisons and goes on to std::sqrt, so it stays NaN for the
  // caller's finite check.
  if (z.imag() == 0.0) {
    if (z.real() < 0.0) return {0.0, std::sqrt(-z.real())};
    if (z.real() >= 0.0) return {std::sqrt(z.real()), 0.0};
  }
  return std::sqrt(z);
}

Outcome<EllipsoidFit> ellipsoidFromCoefficients(const Eigen::Matrix<double, 10, 1>& d) {
  if (!d.allFinite()) return CalibrationError{"the fit gave a non-finite coefficient"};

  EllipsoidFit fit;
  fit.d = d;

  // Offset: where the gradient of the quadric vanishes.
  Eigen::Matrix3d m;
  // Setting the three partial derivatives to zero gives m · centre = w. For a sphere centred at
  // (1, 0, 0), d(1) is −2 and m has −2 on its diagonal, so the first offset element is −2 / −2 =
  // 1.
  m << -2 * d(0), -d(6), -d(8),
       -d(6), -2 * d(2), -d(7),
       -d(8), -d(7), -2 * d(4);
  const Eigen::Vector3d w(d(1), d(3), d(5));
  if (m.determinant() == 0.0) return CalibrationError{"the fitted quadric has no centre"};
  fit.offset = (m.inverse() * w).transpose();
  if (!fit.offset.allFinite()) return CalibrationError{"the fitted quadric has no centre"};

  // Shape, in complex arithmetic so that a quadric that is not an ellipsoid
  // still gives numbers; the loss uses their real parts.
  const Eigen::VectorXd column = d;
  const Complex d1 = coefficientAt(column, 1), d3 = coefficientAt(column, 3), d5 = coefficientAt(column, 5);
  const Complex d7 = coefficientAt(column, 7), d8 = coefficientAt(column, 8), d9 = coefficientAt(column, 9);
  const Complex cross = 2.0 * d1 * d8 - d7 * d9;
  // With d3 = 4, d5 = 9 and no cross terms, this is 16 and a, b, c come out as 1, 2, 3. A zero
  // here is divided by in c and f; the finite check on the shape turns that into an error.
  const Complex leading_minor = 4.0 * d1 * d1 * d3 - d1 * d7 * d7;
  const Complex a = principalSqrt(d1);
  const Complex b = principalSqrt(d3 - d7 * d7 / (4.0 * d1));
  const Complex c = principalSqrt(d5 - d9 * d9 / (4.0 * d1) + cross * cross / (4.0 * leading_minor));
  const Complex f = cross / (2.0 * principalSqrt(leading_minor));
  const Complex g = -d9 / (2.0 * a);
  const Complex h = d7 / (2.0 * a);

  Eigen::Matrix3cd diagonal = Eigen::Matrix3cd::Zero();
  diagonal(0, 0) = a;
  diagonal(1, 1) = b;
  diagonal(2, 2) = c;
  Eigen::Matrix3cd t;
  t << Complex(1.0), h, -g,
       Complex(0.0), Complex(1.0), f,
       Complex(0.0), Complex(0.0), Complex(1.0);
  fit.shape = multiplyComplex(diagonal, t);
  if (!allFinite(fit.shape)) return CalibrationError{"the fit gave a non-finite shape"};
  return fit;
}

Outcome<Eigen::MatrixXd> ellipsoidSingularVectors(std::span<const double> x, std::span<const double> y,
                                                    std::span<const double> z) {
  if (x.size() != y.size() || y.size() != z.size())
    return CalibrationError{"the X, Y and Z sample lists differ in length (" + std::to_string(x.size()) +
                            ", " + std::to_string(y.size()) + ", " + std::to_string(z.size()) + ")"};
  if (x.size() < kMinimumCalibrationSamples)
    return CalibrationError{"at least " + std::to_string(kMinimumCalibrationSamples) +
                            " samples are needed, got " + std::to_string(x.size())};
  for (const auto list : {x, y, z})
    for (double v : list)
      if (!std::isfinite(v)) return CalibrationError{"a sample is not a finite number"};

  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(ellipsoidDesignMatrix(x, y, z), Eigen::ComputeFullV);
  // Samples all alike (a device never turned) leave many quadrics through
  // them, and the last singular vector is then an arbitrary one of those.
  const Eigen::VectorXd& sigma = svd.singularValues();
  // A good fit has one near-zero singular value, sigma(9), so the test looks at the one before it.
  // With sigma(0) at 1e6, sigma(8) must exceed 1e-6. The negated comparison also refuses NaN.
  if (!(sigma(8) > sigma(0) * 1e-12)) return CalibrationError{"the samples do not determine one ellipsoid"};
  return Eigen::MatrixXd(svd.matrixV());
}

Outcome<EllipsoidFit> ellipsoidFromSingularVectors(const Eigen::MatrixXd& v) {
  // Singular values come largest first, so the last column spans the
  // direction the samples leave least explained.
  if (v.rows() != 10 || v.cols() != 10) return CalibrationError{"the singular vectors must form a 10×10 matrix"};
  const Eigen::Matrix<double, 10, 1> smallest = v.col(9);
  // A singular vector's sign is arbitrary; the division removes it, as −0.5 and 0.5 both become 1.
  // A zero first element cannot be scaled that way.
  if (smallest(0) == 0.0) return CalibrationError{"the fit gave a non-finite coefficient"};
  return ellipsoidFromCoefficients(smallest / smallest(0));
}

Outcome<EllipsoidFit> fitEllipsoid(std::span<const double> x, std::span<const double> y,
                                    std::span<const double> z) {
  const auto v = ellipsoidSingularVectors(x, y, z);
  if (!v) return CalibrationError{v.error()};
  return ellipsoidFromSingularVectors(v.value());
}

}  // namespace zirn
