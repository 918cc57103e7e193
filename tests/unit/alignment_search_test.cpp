/*
 * Holds the alignment loss to angles worked out by hand and the simplex search to the exact points
 * it must ask for. The loss tests build a CalibrationLoss from Samples and a set of corrections,
 * then compare its sum or the matrix left by the latest loss() call. The search tests hand
 * searchAlignment() a loss that records or scripts its answers by call number, which steers one
 * iteration into a chosen branch. An iteration spends its first 20 calls on sorting, so the branch
 * is decided from call 21 on.
 */
#include "calibration/alignment_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zirn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = std::acos(-1.0);

SensorCorrections identityCorrections() {
  return {Eigen::RowVector3d::Zero(), Eigen::Matrix3cd::Identity(), Eigen::RowVector3d::Zero(),
          Eigen::Matrix3cd::Identity()};
}

struct Samples {
  std::vector<double> mx, my, mz, ax, ay, az;
  void add(Eigen::Vector3d m, Eigen::Vector3d a) {
    mx.push_back(m.x());
    my.push_back(m.y());
    mz.push_back(m.z());
    ax.push_back(a.x());
    ay.push_back(a.y());
    az.push_back(a.z());
  }
  SampleLists lists() const { return {mx, my, mz, ax, ay, az}; }
};

TEST(AlignmentLoss, WithoutCorrectionItSumsSquaredMissesOfThePlainAngles) {
  struct Case {
    Eigen::Vector3d m, a;
    double angle;
  };
  const Case cases[] = {
      {{0, 1, 0}, {1, 0, 0}, 90.0},
      {{1, 1, 0}, {1, 0, 0}, 45.0},
      {{0, 0, -3}, {0, 0, 2}, 180.0},
      {{0.3, 0.6, 0.9}, {0.1, 0.2, 0.3}, 0.0},  // parallel: the cosine may round past 1
      {{0.3, -0.6, 0.9}, {-0.1, 0.2, -0.3}, 180.0},
      {{1, 0, 1}, {0, 0, 5}, 45.0},
  };
  Samples s;
  double expected = 0.0;
  const double delta = 60.0;
  for (const auto& c : cases) {
    s.add(c.m, c.a);
    // The misses from 60 are 30, -15, 120, -60, 120 and -15, so the sum is 900 + 225 + 14400 +
    // 3600 + 14400 + 225 = 33750.
    expected += (c.angle - delta) * (c.angle - delta);
  }
  auto loss = CalibrationLoss::create(s.lists(), identityCorrections());
  ASSERT_TRUE(loss.ok()) << loss.error();
  const double value = loss.value().loss({0.0, 0.0, 0.0, delta});
  EXPECT_NEAR(value, expected, 1e-9);
  EXPECT_EQ(loss.value().combinedMatrix(), Eigen::Matrix3d::Identity());
}

TEST(AlignmentLoss, StoresTheShapeTransposedTimesTheTransposedRotationsInOrder) {
  // Not symmetric, so a missing transpose would show; the imaginary 3.0 must leave no trace.
  Eigen::Matrix3cd shape;
  shape << 1.0, 0.5, std::complex<double>(-0.2, 3.0),
           0.0, 2.0, 0.3,
           0.0, 0.0, 3.0;
  Eigen::Matrix3d mr;  // the real parts only
  mr << 1.0, 0.5, -0.2,
        0.0, 2.0, 0.3,
        0.0, 0.0, 3.0;
  // Each rotation written out by hand at its angle.
  auto rx = [](double t) {
    Eigen::Matrix3d r;
    r << 1, 0, 0, 0, std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t);
    return r;
  };
  // The sines have the opposite signs to the usual right-handed turn about y, unlike those in rx
  // and rz.
  auto ry = [](double t) {
    Eigen::Matrix3d r;
    r << std::cos(t), 0, -std::sin(t), 0, 1, 0, std::sin(t), 0, std::cos(t);
    return r;
  };
  auto rz = [](double t) {
    Eigen::Matrix3d r;
    r << std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t), 0, 0, 0, 1;
    return r;
  };
  struct Case {
    AlignmentParams x;
  };
  // A quarter turn about one axis leaves the other two rotations at identity, so it can't tell
  // their order; the fourth case turns about all three and does.
  const Case cases[] = {{{kPi / 2, 0, 0, 1}}, {{0, kPi / 2, 0, 1}}, {{0, 0, kPi / 2, 1}}, {{0.3, -0.7, 1.1, 1}}};
  Samples s;
  s.add({1, 2, 3}, {0, 0, 1});
  SensorCorrections k = identityCorrections();
  k.mag_shape = shape;
  auto loss = CalibrationLoss::create(s.lists(), k);
  ASSERT_TRUE(loss.ok());
  for (const auto& c : cases) {
    // Called for its side effect: combinedMatrix() reports the rotations of the latest call.
    loss.value().loss(c.x);
    const Eigen::Matrix3d expected =
        mr.transpose() * rx(c.x[0]).transpose() * ry(c.x[1]).transpose() * rz(c.x[2]).transpose();
    EXPECT_LT((loss.value().combinedMatrix() - expected).norm(), 1e-14)
        << c.x[0] << " " << c.x[1] << " " << c.x[2];
  }

  // Ry carries its minus sign on the first row, so Ryᵀ carries it on the third.
  auto plain = CalibrationLoss::create(s.lists(), identityCorrections());
  // The result is held against plain numbers here, so a sign mistaken both in ry above and in the
  // loss can't hide.
  plain.value().loss({0, kPi / 2, 0, 1});
  Eigen::Matrix3d ry_t;
  ry_t << 0, 0, 1, 0, 1, 0, -1, 0, 0;
  EXPECT_LT((plain.value().combinedMatrix() - ry_t).norm(), 1e-15);
}

TEST(AlignmentLoss, CorrectsBothSensorsBeforeMeasuringTheAngle) {
  // Offsets and shapes chosen so that the corrected vectors are simple.
  SensorCorrections k;
  // The offset comes off before the shape scales: 10.5 gives (10.5 - 10) · 2 = 1, while scaling
  // first would give 11.
  k.mag_offset << 10, 20, 30;
  k.mag_shape << 2, 0, 0, 0, 4, 0, 0, 0, 1;
  k.acc_offset << 0.1, 0.2, 0.3;
  k.acc_shape << std::complex<double>(0.5, 7.0), 0, 0, 0, 1, 0, 0, 0, 1;  // imaginary parts are ignored
  Samples s;
  s.add({10.5, 20.25, 30.0}, {0.1, 0.2, 1.3});    // m′ = (1, 1, 0), a′ = (0, 0, 1): 90°
  s.add({10.5, 20.0, 30.0}, {2.1, 0.2, 0.3});     // m′ = (1, 0, 0), a′ = (1, 0, 0): 0°
  s.add({10.0, 20.25, 31.0}, {2.1, 0.2, 0.3});    // m′ = (0, 1, 1), a′ = (1, 0, 0): 90°
  s.add({11.0, 20.5, 30.0}, {0.1, 2.2, 0.3});     // m′ = (2, 2, 0), a′ = (0, 2, 0): 45°
  auto loss = CalibrationLoss::create(s.lists(), k);
  ASSERT_TRUE(loss.ok());
  const double delta = 30.0;
  // The angles 90, 0, 90 and 45 miss 30 by 60, -30, 60 and 15, which adds up to 8325.
  const double expected = 60.0 * 60.0 + 30.0 * 30.0 + 60.0 * 60.0 + 15.0 * 15.0;
  EXPECT_NEAR(loss.value().loss({0, 0, 0, delta}), expected, 1e-9);
}

TEST(AlignmentLoss, ZeroLengthSampleGivesNaNAndUnequalListsAreRefused) {
  Samples s;
  // A vector without length has no angle. Its NaN must reach the sum although the next sample is a
  // plain 90°.
  s.add({0, 0, 0}, {0, 0, 1});
  s.add({1, 0, 0}, {0, 0, 1});
  auto loss = CalibrationLoss::create(s.lists(), identityCorrections());
  ASSERT_TRUE(loss.ok());
  EXPECT_TRUE(std::isnan(loss.value().loss({0, 0, 0, 60})));

  s.az.pop_back();
  EXPECT_FALSE(CalibrationLoss::create(s.lists(), identityCorrections()).ok());
}

// A start without zeros, and the simplex it gives.
const AlignmentParams kNonZeroStart{1, 2, 3, 4};
// Row k scales element k - 1 by 1.05. The row sums are 10, 10.05, 10.1, 10.15 and 10.2, which the
// sorting test relies on.
const Simplex kNonZeroStartRows{
    {{1, 2, 3, 4}, {1 * 1.05, 2, 3, 4}, {1, 2 * 1.05, 3, 4}, {1, 2, 3 * 1.05, 4}, {1, 2, 3, 4 * 1.05}}};

// Records every point the search evaluates and answers from a script.
struct ScriptedLoss {
  std::vector<AlignmentParams> points;
  std::function<double(int call, const AlignmentParams&)> answer;
  // The returned function points back to this object, which must outlive it. The point is stored
  // before the answer is asked for, so calls count from 1.
  AlignmentLoss function() {
    return [this](const AlignmentParams& x) {
      points.push_back(x);
      return answer(static_cast<int>(points.size()), x);
    };
  }
};

TEST(SimplexSearch, StartsFromZerosReplacedBy0_00025AndScalesOneElementPerRow) {
  ScriptedLoss loss{{}, [](int, const AlignmentParams&) { return 0.0; }};
  const SearchResult none = searchAlignment(loss.function(), {0.0, 0.0, 0.0, 60.0}, 0);
  const double a = 0.00025, b = 0.00025 * 1.05;
  const Simplex expected{{{a, a, a, 60.0}, {b, a, a, 60.0}, {a, b, a, 60.0}, {a, a, b, 60.0}, {a, a, a, 63.0}}};
  EXPECT_EQ(none.simplex, expected);
  EXPECT_EQ(none.evaluations, 0);

  const SearchResult one = searchAlignment(loss.function(), {0.0, 0.0, 0.0, 60.0}, 1);
  ASSERT_FALSE(loss.points.empty());
  EXPECT_EQ(loss.points.front(), (AlignmentParams{a, a, a, 60.0}));
  EXPECT_EQ(one.evaluations, static_cast<long long>(loss.points.size()));
}

TEST(SimplexSearch, SortsWithFourPassesEvaluatingRowKThenRowKPlus1) {
  // Rows with growing sums; a loss falling with the sum reverses them.
  const AlignmentParams x0 = kNonZeroStart;
  const Simplex& r = kNonZeroStartRows;
  ScriptedLoss loss{{}, [](int call, const AlignmentParams& x) {
                      return call <= 20 ? -(x[0] + x[1] + x[2] + x[3]) : kNaN;
                    }};
  searchAlignment(loss.function(), x0, 1);
  const std::vector<AlignmentParams> sort_calls(loss.points.begin(), loss.points.begin() + 20);
  // Neighbours are compared and swapped when the second is better, and both are evaluated anew
  // each time. In pass 0 r[0] is worse than each row it meets and sinks to the end, so it shows up
  // in all four pairs. The passes take 4 + 3 + 2 + 1 pairs, 20 calls, and leave r[4], r[3], r[2],
  // r[1], r[0].
  const std::vector<AlignmentParams> expected{r[0], r[1], r[0], r[2], r[0], r[3], r[0], r[4],  // pass 0
                                              r[1], r[2], r[1], r[3], r[1], r[4],              // pass 1
                                              r[2], r[3], r[2], r[4],                          // pass 2
                                              r[3], r[4]};                                     // pass 3
  EXPECT_EQ(sort_calls, expected);
  // Then f0 and f3 of the sorted simplex, best first.
  EXPECT_EQ(loss.points[20], r[4]);
  EXPECT_EQ(loss.points[21], r[1]);
}

TEST(SimplexSearch, ReflectsExpandsAndContractsThroughTheCentroidOfAllFiveRows) {
  const AlignmentParams x0 = kNonZeroStart;
  const Simplex& r = kNonZeroStartRows;
  AlignmentParams centroid;
  // The worst row counts too, unlike in the usual Nelder-Mead method. This gives (1.01, 2.02,
  // 3.03, 4.04); with row 4 at (1, 2, 3, 4.2), the reflection lands on (1.02, 2.04, 3.06, 3.88).
  for (std::size_t e = 0; e < 4; ++e) centroid[e] = (r[0][e] + r[1][e] + r[2][e] + r[3][e] + r[4][e]) / 5.0;

  // Sort calls answer 0 (no swaps), so the rows stay in order. Then
  // f0, f3, fr and the answers of the expansion or contraction.
  struct Case {
    const char* name;
    std::vector<double> answers;   // for calls 21, 22, …
    double last_weight;            // the last point evaluated is c + w·(c − row 4)
    double row4_weight;            // the new row 4 likewise; NaN: shrink
  };
  // Contraction scripts read f0, f3, fr, f4, fc. With fr = 3 below f4 = 4 the point goes outside,
  // with fr = 5 inside, and fc is then held against fr: 4.5 is kept though f4 is 4. A NaN fr fails
  // each comparison, so even fc = 0 ends in a shrink.
  const Case cases[] = {
      {"reflection kept", {1, 5, 3}, 1.0, 1.0},
      {"reflection kept when it ties the best", {1, 5, 1}, 1.0, 1.0},
      {"expansion kept", {1, 5, 0.5, 0.2}, 2.0, 2.0},
      {"expansion rejected keeps the reflection", {1, 5, 0.5, 0.7}, 2.0, 1.0},
      {"outside contraction kept", {1, 2, 3, 4, 2.5}, 0.5, 0.5},
      {"outside contraction rejected", {1, 2, 3, 4, 3.5}, 0.5, kNaN},
      {"inside contraction compared with the reflection", {1, 2, 5, 4, 4.5}, -0.5, -0.5},
      {"inside contraction rejected", {1, 2, 5, 4, 6}, -0.5, kNaN},
      {"NaN reflection", {1, 2, kNaN, 4, 0}, -0.5, kNaN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLoss loss{{}, [&c](int call, const AlignmentParams&) {
                        return call <= 20 ? 0.0 : c.answers.at(static_cast<std::size_t>(call - 21));
                      }};
    const SearchResult result = searchAlignment(loss.function(), x0, 1);
    // A kept reflection takes 23 calls, an expansion 24 and a contraction 25; a shrink adds none.
    EXPECT_EQ(result.evaluations, static_cast<long long>(20 + c.answers.size()));
    EXPECT_EQ(loss.points[20], r[0]);
    EXPECT_EQ(loss.points[21], r[3]);
    for (std::size_t e = 0; e < 4; ++e)
      EXPECT_NEAR(loss.points.back()[e], centroid[e] + c.last_weight * (centroid[e] - r[4][e]), 1e-12);

    EXPECT_EQ(result.simplex[0], r[0]);
    EXPECT_EQ(result.simplex[1], r[1]);
    // This is row 0 even where the new row 4 is better, as with 0.2 against 1 in the kept
    // expansion: sorting opens an iteration and does not close it.
    EXPECT_EQ(result.minimum, r[0]);
    if (std::isnan(c.row4_weight)) {
      // Rows 2 to 4 move halfway to row 0 and row 1 stays, so row 2 goes from (1, 2.1, 3, 4) to
      // (1, 2.05, 3, 4).
      for (std::size_t k = 2; k < 5; ++k)
        for (std::size_t e = 0; e < 4; ++e) EXPECT_EQ(result.simplex[k][e], (r[0][e] + r[k][e]) / 2.0);
    } else {
      EXPECT_EQ(result.simplex[2], r[2]);
      EXPECT_EQ(result.simplex[3], r[3]);
      for (std::size_t e = 0; e < 4; ++e)
        EXPECT_NEAR(result.simplex[4][e], centroid[e] + c.row4_weight * (centroid[e] - r[4][e]), 1e-12);
    }
  }
}

TEST(SimplexSearch, RunsAThousandIterationsOfTwentyThreeToTwentyFiveEvaluations) {
  const AlignmentLoss bowl = [](const AlignmentParams& x) {
    return (x[0] - 0.2) * (x[0] - 0.2) + (x[1] + 0.1) * (x[1] + 0.1) + x[2] * x[2] + (x[3] - 30) * (x[3] - 30);
  };
  const SearchResult result = searchAlignment(bowl, {0, 0, 0, 60});
  EXPECT_GE(result.evaluations, 23 * 1000);
  EXPECT_LE(result.evaluations, 25 * 1000);
  EXPECT_EQ(result.minimum, result.simplex[0]);
  // The start costs about 900.05, nearly all of it from the fourth element, so the result must
  // come below about 0.9.
  EXPECT_LT(bowl(result.minimum), bowl({0.00025, 0.00025, 0.00025, 60}) / 1000);
}

}  // namespace
}  // namespace zirn
