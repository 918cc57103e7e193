/*
 * Checks the fit of an ellipsoid to three lists of samples, the result being an offset, a complex
 * 3x3 shape matrix and the ten quadric coefficients. The tests first fit whole spheres, then take
 * the steps apart: the matrix columns, the complex square root and product, and the formulas
 * leading from coefficients to shape and offset. The last two cover refusals, which arrive as a
 * result holding an error text. The coefficients d1 to d10 belong to x², x, y², y, z², z, xy, yz,
 * xz and 1, with d(0) holding d1.
 */
#include "calibration/ellipsoid_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zirn {
namespace {

using Complex = std::complex<double>;
using Coefficients = Eigen::Matrix<double, 10, 1>;

struct Points {
  std::vector<double> x, y, z;
};

// Points spread evenly over a sphere (golden-angle spiral).
Points onSphere(Eigen::Vector3d centre, double radius, int count = 400) {
  Points p;
  const double golden = std::acos(-1.0) * (3.0 - std::sqrt(5.0));
  for (int k = 0; k < count; ++k) {
    // Heights are the middles of equal slices, so with 400 points z runs from 0.9975 to -0.9975
    // and the poles are left out.
    const double z = 1.0 - 2.0 * (k + 0.5) / count;
    const double r = std::sqrt(1.0 - z * z);
    p.x.push_back(centre.x() + radius * r * std::cos(golden * k));
    p.y.push_back(centre.y() + radius * r * std::sin(golden * k));
    p.z.push_back(centre.z() + radius * z);
  }
  return p;
}

struct SphereCase {
  Eigen::Vector3d centre;
  double radius;
};

TEST(EllipsoidFit, ASphereGivesItsCentreAndTheIdentityShape) {
  const SphereCase cases[] = {
      {{0.0, 0.0, 0.0}, 1.0},
      {{0.1, -0.2, 0.05}, 1.0},        // accelerometer-like, in g
      {{10.0, -20.0, 30.0}, 50.0},
      {{120.0, -85.0, 40.0}, 500.0},   // magnetometer-like, in milligauss
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("centre " + std::to_string(c.centre.x()) + " radius " + std::to_string(c.radius));
    const Points p = onSphere(c.centre, c.radius);
    const auto fit = fitEllipsoid(p.x, p.y, p.z);
    ASSERT_TRUE(fit.ok()) << fit.error();

    // Rounding the squares to six decimals limits what the coefficients can
    // resolve; scale the tolerance to the size of the constant term.
    const double scale = c.centre.squaredNorm() + c.radius * c.radius;
    Coefficients expected;
    // The sphere's equation |p - c|² = r² multiplied out. For centre (10, -20, 30) and radius 50
    // the linear terms are -20, 40 and -60 and the constant is 1400 - 2500 = -1100.
    expected << 1, -2 * c.centre.x(), 1, -2 * c.centre.y(), 1, -2 * c.centre.z(), 0, 0, 0,
        c.centre.squaredNorm() - c.radius * c.radius;
    EXPECT_EQ(fit->d(0), 1.0);
    for (int k = 1; k < 10; ++k) EXPECT_NEAR(fit->d(k), expected(k), 1e-5 * scale) << "d" << k + 1;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fit->offset(k), c.centre(k), 1e-5 * c.radius);
    // The shape carries no scale: a radius of 1 and one of 500 both give the identity.
    EXPECT_LT((fit->shape - Eigen::Matrix3cd::Identity()).norm(), 1e-6);
  }
}

TEST(EllipsoidFit, RoundsTheSquaresToSixDecimalsAndAppendsTheValues) {
  const std::vector<double> values{1.0000005, 0.0012345, -3.0, 123.4567891};
  Eigen::MatrixXd start(4, 1);
  start << 7, 8, 9, 10;
  const Eigen::MatrixXd m = appendSquaresAndValues(values, start);
  ASSERT_EQ(m.rows(), 4);
  ASSERT_EQ(m.cols(), 3);
  // 0.0012345 squared is about 0.00000152 and becomes 0.000002; the values themselves are appended
  // unrounded.
  const double squares[] = {1.000001, 0.000002, 9.0, 15241.578775};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m(i, 0), start(i, 0));
    EXPECT_EQ(m(i, 1), squares[i]) << i;
    EXPECT_EQ(m(i, 2), values[static_cast<std::size_t>(i)]);
  }
}

TEST(EllipsoidFit, DesignMatrixColumnsComeInQuadricOrder) {
  const std::vector<double> x{2.0}, y{3.0}, z{-5.0};
  const Eigen::MatrixXd d = ellipsoidDesignMatrix(x, y, z);
  Eigen::RowVectorXd expected(10);
  expected << 4, 2, 9, 3, 25, -5, 6, -15, -10, 1;
  EXPECT_EQ(d, expected);
}

struct RootCase {
  Complex z;
  Complex root;
};

TEST(EllipsoidFit, PrincipalSquareRootIgnoresTheSignOfAZeroImaginaryPart) {
  const RootCase cases[] = {
      {{-4.0, 0.0}, {0.0, 2.0}},
      {{-4.0, -0.0}, {0.0, 2.0}},  // std::sqrt would give −2i
      {{9.0, -0.0}, {3.0, 0.0}},
      {{0.0, 0.0}, {0.0, 0.0}},
      {{3.0, 4.0}, {2.0, 1.0}},
      {{-3.0, -4.0}, {1.0, -2.0}},
  };
  for (const auto& c : cases) {
    const Complex root = principalSqrt(c.z);
    EXPECT_NEAR(root.real(), c.root.real(), 1e-15) << c.z;
    EXPECT_NEAR(root.imag(), c.root.imag(), 1e-15) << c.z;
    // Negative zero equals zero in the comparisons above, so only signbit can tell it apart.
    EXPECT_FALSE(std::signbit(root.imag()) && root.imag() == 0.0) << c.z;
  }
}

TEST(EllipsoidFit, ComplexProductSumsRowsTimesColumnsAndRefusesMismatchedSizes) {
  Eigen::MatrixXcd a(2, 3), b(3, 2);
  a << Complex(1, 1), 2, 0, Complex(0, -1), 1, 3;
  b << 1, Complex(0, 1), 2, 0, Complex(1, 1), 1;
  Eigen::MatrixXcd expected(2, 2);
  expected << Complex(5, 1), Complex(-1, 1), Complex(5, 2), Complex(4, 0);
  EXPECT_EQ(multiplyComplex(a, b), expected);

  // 2x3 times 2x3 does not fit; the answer is a zero matrix with the rows of the left and the
  // columns of the right operand, not an exception.
  const Eigen::MatrixXcd mismatched = multiplyComplex(a, a);
  EXPECT_EQ(mismatched, Eigen::MatrixXcd::Zero(2, 3));
}

TEST(EllipsoidFit, ShapeFollowsTheWrittenFormulasWithTheAddedTermInC) {
  Coefficients d;
  d << 1, 0.3, 2, -0.4, 3, 0.5, 0.5, 0.4, 0.2, -1;
  const auto fit = ellipsoidFromCoefficients(d);
  ASSERT_TRUE(fit.ok()) << fit.error();
  const double b = std::sqrt(2.0 - 0.25 / 4.0);
  const double minor = 4.0 * 2.0 - 0.25;
  // With these coefficients minor is 7.75 and cross is 0.7, which makes b about 1.392, c =
  // sqrt(3.0058), about 1.734, and b * f = 0.175.
  const double cross = 2.0 * 0.4 - 0.5 * 0.2;
  const double c = std::sqrt(3.0 - 0.04 / 4.0 + cross * cross / (4.0 * minor));
  const double f = cross / (2.0 * std::sqrt(minor));
  const double expected[3][3] = {{1.0, 0.25, 0.1}, {0.0, b, b * f}, {0.0, 0.0, c}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(fit->shape(r, k).real(), expected[r][k], 1e-14) << r << "," << k;
      EXPECT_EQ(fit->shape(r, k).imag(), 0.0);
    }

  // The offset is where the gradient of the quadric vanishes.
  const Eigen::RowVector3d o = fit->offset;
  // One partial derivative a line, by x, y and z. Each mixed coefficient, d(6) to d(8), appears in
  // two of them.
  EXPECT_NEAR(2 * d(0) * o(0) + d(1) + d(6) * o(1) + d(8) * o(2), 0.0, 1e-14);
  EXPECT_NEAR(2 * d(2) * o(1) + d(3) + d(6) * o(0) + d(7) * o(2), 0.0, 1e-14);
  EXPECT_NEAR(2 * d(4) * o(2) + d(5) + d(7) * o(1) + d(8) * o(0), 0.0, 1e-14);
}

TEST(EllipsoidFit, AnImaginaryBHasAZeroRealPartAndAPrincipalRoot) {
  // d3 < d7²/4: the quadric is not an ellipsoid.
  Coefficients d;
  d << 1, 0, 0.1, 0, 1, 0, 1, 0.2, 0, -1;
  const auto fit = ellipsoidFromCoefficients(d);
  ASSERT_TRUE(fit.ok()) << fit.error();
  // b² is 0.1 - 1/4 = -0.15, yet the call succeeds: complex entries let it report a shape that is
  // no real ellipsoid.
  EXPECT_EQ(fit->shape(1, 1).real(), 0.0);
  EXPECT_NEAR(fit->shape(1, 1).imag(), std::sqrt(0.15), 1e-15);
  // b·f with both roots principal: i·√0.15 · 0.4 / (2i·√0.6) = +0.1.
  EXPECT_NEAR(fit->shape(1, 2).real(), 0.1, 1e-15);
  EXPECT_NEAR(fit->shape(2, 2).real(), std::sqrt(1.0 + 0.16 / (4.0 * -0.6)), 1e-15);
  EXPECT_NEAR(fit->shape(0, 1).real(), 0.5, 1e-15);
}

TEST(EllipsoidFit, RefusesQuadricsWithoutACentreOrWithNonFiniteCoefficients) {
  Coefficients cylinder;  // x² + y² = 1 along z: M has a zero row
  cylinder << 1, 0, 1, 0, 0, 0, 0, 0, 0, -1;
  Coefficients not_finite;
  not_finite << 1, 0, 1, 0, 1, 0, std::numeric_limits<double>::quiet_NaN(), 0, 0, -1;
  // The infinity sits in a linear coefficient, so the quadratic part alone still looks regular and
  // would not give it away.
  Coefficients infinite;
  infinite << 1, std::numeric_limits<double>::infinity(), 1, 0, 1, 0, 0, 0, 0, -1;
  for (const auto& d : {cylinder, not_finite, infinite}) {
    const auto fit = ellipsoidFromCoefficients(d);
    EXPECT_FALSE(fit.ok());
    EXPECT_FALSE(fit.error().empty());
  }
}

TEST(EllipsoidFit, RefusesTooFewUnequalOrNonFiniteSamples) {
  // Ten is the smallest accepted count: nine is refused below, while the same ten points must fit
  // at the end.
  const Points ten = onSphere({1, 2, 3}, 4, 10);
  const Points nine = onSphere({1, 2, 3}, 4, 9);
  Points short_y = ten;
  short_y.y.pop_back();
  Points with_nan = ten;
  with_nan.z[4] = std::numeric_limits<double>::quiet_NaN();
  // Both sets are finite and large enough, so the refusal has to come from the fit itself: points
  // that coincide or share a line lie on many quadrics.
  Points alike, on_a_line;
  for (int i = 0; i < 500; ++i) {
    alike.x.push_back(135.0), alike.y.push_back(-82.0), alike.z.push_back(46.0);
    on_a_line.x.push_back(i), on_a_line.y.push_back(2.0 * i), on_a_line.z.push_back(-i);
  }
  // points may refer to the temporary Points{}: brace-initialising the aggregate keeps it alive as
  // long as cases.
  struct Case {
    const char* name;
    const Points& points;
    const char* message;
  };
  const Case cases[] = {
      {"nine samples", nine, "at least 10 samples are needed, got 9"},
      {"no samples", Points{}, "at least 10 samples are needed, got 0"},
      {"unequal lists", short_y, "the X, Y and Z sample lists differ in length (10, 9, 10)"},
      {"NaN sample", with_nan, "a sample is not a finite number"},
      {"all alike", alike, "the samples do not determine one ellipsoid"},
      {"on one line", on_a_line, "the samples do not determine one ellipsoid"},
  };
  for (const auto& c : cases) {
    const auto fit = fitEllipsoid(c.points.x, c.points.y, c.points.z);
    ASSERT_FALSE(fit.ok()) << c.name;
    EXPECT_EQ(fit.error(), c.message) << c.name;
  }
  EXPECT_TRUE(fitEllipsoid(ten.x, ten.y, ten.z).ok());
}

}  // namespace
}  // namespace zirn
