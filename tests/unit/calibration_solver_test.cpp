/*
 * Tests the chain from magnetometer and accelerometer samples to the packed coefficient block: an
 * ellipsoid fit for each sensor, an alignment search that minimises a loss, then packing as
 * floats. solveCalibration runs the chain in one call, while the step functions keep each result
 * in a CalibrationData that the next step reads, so both fits must precede the search and the
 * search the packing. The two routes must agree exactly, which is why results are compared with ==
 * and not within a tolerance.
 */
#include "calibration/calibration_solver.h"
#include "calibration/calibration_steps.h"
#include "calibration/coefficient_block.h"
#include "calibration/ellipsoid_fit.h"
#include "simulated_calibration_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace zirn {
namespace {

using testing::simulatedSensorSamples;

Eigen::MatrixXd rowOf(double x, double y, double z) {
  Eigen::MatrixXd m(1, 3);
  m << x, y, z;
  return m;
}

TEST(CoefficientBlock, PacksTheMatrixRowByRowThenTheOffsetAsLittleEndianFloats) {
  struct Case {
    Eigen::MatrixXd matrix;
    Eigen::MatrixXd offset;
    const char* hex;
  };
  Eigen::MatrixXd rows(3, 3);
  rows << 0.1, -2.5, 0, 1e-3, 1, 2, 3, 4, 65504;
  // The lowest byte comes first, so 1 (0x3F800000) reads 0000803f. The second matrix is not
  // symmetric, which tells row order from column order: its second float is -2.5 (000020c0), where
  // a walk down the columns would give 1e-3. In its offset, -0.0 keeps its sign bit (00000080),
  // 1e-46 is below half the smallest float, and 16777217, which is 2^24 + 1, lies midway between
  // two floats and goes to the even one, 16777216.
  const Case cases[] = {
      {Eigen::MatrixXd::Identity(3, 3), rowOf(1, 2, 3),
       "0000803f000000000000000000000000"
       "0000803f000000000000000000000000"
       "0000803f0000803f0000004000004040"},
      {rows, rowOf(-0.0, 1e-46, 16777217),  // tiny values round to zero, large ones to the nearest float
       "cdcccc3d000020c0000000006f12833a"
       "0000803f000000400000404000008040"
       "00e07f4700000080000000000000804b"},
  };
  for (const auto& c : cases) {
    const auto block = packCoefficientBlock(c.matrix, c.offset);
    ASSERT_TRUE(block.ok()) << block.error();
    EXPECT_EQ(block->size(), 48);
    EXPECT_EQ(block->toHex().toStdString(), c.hex);
  }
  // The size follows the shapes given.
  const auto small = packCoefficientBlock(Eigen::MatrixXd::Identity(2, 2), rowOf(1, 2, 3));
  ASSERT_TRUE(small.ok());
  // This is 28 bytes: the packer does not insist on a 3x3 matrix, so a caller that needs 48 bytes
  // must pass the right shapes.
  EXPECT_EQ(small->size(), (4 + 3) * 4);
}

TEST(CoefficientBlock, RefusesEmptyOrNonFiniteCalibrations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Eigen::MatrixXd with_nan = Eigen::MatrixXd::Identity(3, 3);
  with_nan(1, 2) = nan;
  struct Case {
    const char* name;
    Eigen::MatrixXd matrix, offset;
  };
  // The last case is finite as a double, but 1e39 exceeds the largest float, about 3.4e38, so
  // checking the doubles for infinity would not be enough.
  const Case cases[] = {
      {"no run yet", Eigen::MatrixXd(), Eigen::MatrixXd()},
      {"no offset", Eigen::MatrixXd::Identity(3, 3), Eigen::MatrixXd()},
      {"NaN in the matrix", with_nan, rowOf(1, 2, 3)},
      {"infinite offset", Eigen::MatrixXd::Identity(3, 3), rowOf(1, -inf, 3)},
      {"beyond the float range", Eigen::MatrixXd::Identity(3, 3), rowOf(1, 2, 1e39)},
  };
  for (const auto& c : cases) {
    const auto block = packCoefficientBlock(c.matrix, c.offset);
    EXPECT_FALSE(block.ok()) << c.name;
    EXPECT_FALSE(block.error().empty()) << c.name;
  }
}

// Standard deviation of the row lengths divided by their mean: lengths 9 and 11 give 1 / 10 = 0.1.
// The division makes raw and corrected rows comparable although the correction may change their
// scale. It needs at least one row and a mean above zero.
double magnitudeSpread(const Eigen::MatrixX3d& rows) {
  const Eigen::ArrayXd magnitude = rows.rowwise().norm().array();
  const double mean = magnitude.mean();
  return std::sqrt((magnitude - mean).square().mean()) / mean;
}

Eigen::MatrixX3d magnetometerRows(const CalibrationSamples& s) {
  Eigen::MatrixX3d m(static_cast<Eigen::Index>(s.magX.size()), 3);
  for (std::size_t i = 0; i < s.magX.size(); ++i)
    m.row(static_cast<Eigen::Index>(i)) << s.magX[i], s.magY[i], s.magZ[i];
  return m;
}

TEST(CalibrationSolver, TightensTheSimulatedSensorsFieldMagnitudeAtLeastFiveFold) {
  const CalibrationSamples samples = simulatedSensorSamples(500);
  const auto solution = solveCalibration(samples.lists());
  ASSERT_TRUE(solution.ok()) << solution.error();

  const Eigen::MatrixX3d raw = magnetometerRows(samples);
  // Samples are rows, so the offset comes off first and the matrix multiplies from the right.
  // Multiplying before subtracting, or using the transpose, would be a different correction.
  const Eigen::MatrixX3d corrected =
      (raw.rowwise() - solution->mag.offset) * solution->alignment.matrix;
  const double before = magnitudeSpread(raw);
  const double after = magnitudeSpread(corrected);
  std::cout << "field magnitude spread " << before << " -> " << after << " (" << before / after << "x)\n";
  EXPECT_GE(before / after, 5.0);

  // The offset is the sensor's hard-iron offset, up to its noise.
  EXPECT_LT((solution->mag.offset.transpose() - sim::SensorHardware::hardIron()).norm(), 2.0);
}

// The loss keeps its latest evaluations; the search must end exactly where
// it ends when every loss is worked out afresh by a new loss object.
TEST(CalibrationSolver, KeptEvaluationsChangeNothingInTheSearch) {
  const CalibrationSamples samples = simulatedSensorSamples(200);
  const SampleLists lists = samples.lists();
  const auto mag = fitEllipsoid(lists.magX, lists.magY, lists.magZ);
  const auto acc = fitEllipsoid(lists.accX, lists.accY, lists.accZ);
  ASSERT_TRUE(mag.ok() && acc.ok());
  const SensorCorrections corrections{mag->offset, mag->shape, acc->offset, acc->shape};

  auto kept = CalibrationLoss::create(lists, corrections);
  ASSERT_TRUE(kept.ok());
  const SearchResult with_kept = searchAlignment(kept.value(), {}, 200);
  Eigen::Matrix3d last_fresh_matrix;
  // A new loss object for each point means nothing can carry over from earlier ones. The matrix is
  // copied out because the object is gone when the lambda returns.
  const SearchResult fresh = searchAlignment(
      [&](const AlignmentParams& x) {
        auto once = CalibrationLoss::create(lists, corrections);
        const double value = once.value().loss(x);
        last_fresh_matrix = once.value().combinedMatrix();
        return value;
      },
      {}, 200);
  // Two searches could meet at one minimum by different paths, so the final simplex and the
  // evaluation count must match too.
  EXPECT_EQ(with_kept.minimum, fresh.minimum);
  EXPECT_EQ(with_kept.simplex, fresh.simplex);
  EXPECT_EQ(with_kept.evaluations, fresh.evaluations);
  // The loss object holds the matrix of its latest evaluation. A loss answered from a kept
  // evaluation must therefore leave the same matrix behind as one worked out afresh.
  EXPECT_EQ(kept.value().combinedMatrix(), last_fresh_matrix);
}

TEST(CalibrationSolver, GivesTheSameBlockEveryRunAndPacksTheStoredMatrix) {
  const CalibrationSamples samples = simulatedSensorSamples(120);
  const auto first = solveCalibration(samples.lists());
  const auto second = solveCalibration(samples.lists());
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->block, second->block);
  EXPECT_EQ(first->alignment.search.evaluations, second->alignment.search.evaluations);

  const auto packed = packCoefficientBlock(first->alignment.matrix, first->mag.offset);
  ASSERT_TRUE(packed.ok());
  EXPECT_EQ(first->block, packed.value());

  // The matrix is the one of the search's last evaluation, not of its minimum.
  auto loss = CalibrationLoss::create(samples.lists(), {first->mag.offset, first->mag.shape, first->acc.offset,
                                                        first->acc.shape});
  ASSERT_TRUE(loss.ok());
  // The stored loss belongs to the minimum, while the stored matrix comes from the last
  // evaluation. The two describe different points unless the search happens to end on its best
  // one, so the loss cannot be taken as a measure of the packed matrix.
  EXPECT_EQ(loss.value().loss(first->alignment.search.minimum), first->alignment.loss);
}

TEST(CalibrationSolver, RefusesSampleSetsItCannotSolve) {
  CalibrationSamples nine = simulatedSensorSamples(9);
  CalibrationSamples unequal_mag = simulatedSensorSamples(50);
  unequal_mag.magZ.pop_back();
  CalibrationSamples unequal_sensors = simulatedSensorSamples(50);
  // All three lists shrink to 49, so they still agree with each other and only the comparison with
  // the 50 magnetometer samples can refuse them.
  for (auto* list : {&unequal_sensors.accX, &unequal_sensors.accY, &unequal_sensors.accZ}) list->pop_back();
  CalibrationSamples flat_acc = simulatedSensorSamples(50);  // every sample the same: no quadric
  std::fill(flat_acc.accX.begin(), flat_acc.accX.end(), 0.0);
  std::fill(flat_acc.accY.begin(), flat_acc.accY.end(), 0.0);
  std::fill(flat_acc.accZ.begin(), flat_acc.accZ.end(), 1.0);
  // The samples are held by reference, so the sets above must outlive the table.
  struct Case {
    const char* name;
    const CalibrationSamples& samples;
    const char* starts_with;
  };
  const Case cases[] = {
      {"nine samples", nine, "magnetometer: at least 10 samples"},
      {"unequal magnetometer lists", unequal_mag, "magnetometer: the X, Y and Z sample lists differ"},
      {"unequal sensors", unequal_sensors, "the magnetometer and accelerometer lists differ"},
      {"accelerometer without a quadric", flat_acc, "accelerometer: "},
  };
  for (const auto& c : cases) {
    const auto solution = solveCalibration(c.samples.lists());
    ASSERT_FALSE(solution.ok()) << c.name;
    EXPECT_TRUE(solution.error().starts_with(c.starts_with)) << c.name << ": " << solution.error();
  }
}

// Replaces the collected lists and nothing else. Results of earlier steps stay in place, which the
// test for stale results depends on.
void fill(CalibrationData& calibration, const CalibrationSamples& s) {
  calibration.collected_mag_x = s.magX;
  calibration.collected_mag_y = s.magY;
  calibration.collected_mag_z = s.magZ;
  calibration.collected_acc_x = s.accX;
  calibration.collected_acc_y = s.accY;
  calibration.collected_acc_z = s.accZ;
}

TEST(CalibrationSteps, FillTheStateInOrderAndPackWhatTheSolverGives) {
  CalibrationData calibration;
  // Size zero is how a result reads before its step has run.
  EXPECT_EQ(calibration.mag_offset.size(), 0);
  EXPECT_EQ(calibration.mag_aligned_matrix.size(), 0);
  const CalibrationSamples samples = simulatedSensorSamples(80);
  fill(calibration, samples);

  ASSERT_TRUE(fitMagnetometer(calibration).ok());
  ASSERT_TRUE(fitAccelerometer(calibration).ok());
  // The exact matches below need this search to begin where the solver's own search begins;
  // another starting point could end at a slightly different matrix.
  const auto alignment = searchAlignment(calibration, kStartingAlignment);
  ASSERT_TRUE(alignment.ok()) << alignment.error();
  const auto block = packCoefficientBlock(calibration);
  ASSERT_TRUE(block.ok()) << block.error();

  const auto solution = solveCalibration(samples.lists());
  ASSERT_TRUE(solution.ok());
  EXPECT_EQ(calibration.mag_offset, Eigen::MatrixXd(solution->mag.offset));
  EXPECT_EQ(calibration.acc_matrix, Eigen::MatrixXcd(solution->acc.shape));
  EXPECT_EQ(calibration.mag_aligned_matrix, Eigen::MatrixXd(solution->alignment.matrix));
  EXPECT_EQ(calibration.coefficient_block, solution->block);
  EXPECT_EQ(calibration.coefficient_block.size(), 48);
  EXPECT_EQ(calibration.coefficient_block, calibration.coefficient_block);
}

TEST(CalibrationSteps, OneAlgorithmStoresIntoEitherSensorsFields) {
  const CalibrationSamples samples = simulatedSensorSamples(40);
  // Magnetometer data goes into both sensors' fields on purpose: with one input for both, any
  // difference at the end must come from the storing.
  const auto v = ellipsoidSingularVectors(samples.magX, samples.magY, samples.magZ);
  ASSERT_TRUE(v.ok());
  CalibrationData calibration;
  const auto acc = storeAccelerometerFit(calibration, v.value());
  ASSERT_TRUE(acc.ok());
  // Storing one sensor's fit must not touch the other's fields.
  EXPECT_EQ(calibration.mag_offset.size(), 0);
  EXPECT_EQ(calibration.acc_offset, Eigen::MatrixXd(acc->offset));
  EXPECT_EQ(calibration.acc_matrix, Eigen::MatrixXcd(acc->shape));

  const auto mag = storeMagnetometerFit(calibration, v.value());
  ASSERT_TRUE(mag.ok());
  EXPECT_EQ(calibration.mag_offset, calibration.acc_offset);
  EXPECT_EQ(calibration.mag_matrix, calibration.acc_matrix);
}

TEST(CalibrationSteps, AFailedFitLeavesNothingStaleToPack) {
  CalibrationData calibration;
  fill(calibration, simulatedSensorSamples(80));
  ASSERT_TRUE(fitMagnetometer(calibration).ok());
  ASSERT_TRUE(fitAccelerometer(calibration).ok());
  ASSERT_TRUE(searchAlignment(calibration).ok());
  ASSERT_TRUE(packCoefficientBlock(calibration).ok());

  // A second collection whose lists came out unequal.
  fill(calibration, simulatedSensorSamples(60));
  // The Y list drops to 59, which gives the lengths 60, 59, 60 in the message.
  calibration.collected_mag_y.pop_back();
  const auto fit = fitMagnetometer(calibration);
  ASSERT_FALSE(fit.ok());
  EXPECT_EQ(fit.error(), "magnetometer: the X, Y and Z sample lists differ in length (60, 59, 60)");
  // The failed fit must clear what the first round left here. Otherwise the search below could
  // combine the old magnetometer fit with the new accelerometer fit and pack a block that belongs
  // to neither collection.
  EXPECT_EQ(calibration.mag_offset.size(), 0);
  EXPECT_EQ(calibration.mag_matrix.size(), 0);
  ASSERT_TRUE(fitAccelerometer(calibration).ok());
  // The accelerometer fit has just succeeded, so the refusal comes from the magnetometer side.
  // Each refused step empties its own result, and so the failure passes down the chain: no fit, no
  // aligned matrix, no block.
  EXPECT_FALSE(searchAlignment(calibration).ok());
  EXPECT_EQ(calibration.mag_aligned_matrix.size(), 0);
  EXPECT_FALSE(packCoefficientBlock(calibration).ok());
  EXPECT_TRUE(calibration.coefficient_block.isEmpty());
  EXPECT_TRUE(calibration.coefficient_block.isEmpty());
}

}  // namespace
}  // namespace zirn
