// The virtual sensor's measurements hang together as a real device's would.

#include "simulator/coefficient_block.h"
#include "simulator/sensor_measurements.h"
#include "simulator/virtual_sensor.h"
#include "virtual_sensor_support.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zirn::sim {
namespace {

using testing::angleDegrees;
using testing::ask;
using testing::collectTextSamples;

// Radians in one degree: multiply to get radians, divide to get degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// The coefficients that undo this unit's soft- and hard-iron distortion:
// (raw - h) * M with M = S^-T is S^-1 (raw - h), the true field.
MagCoefficients exactCorrection() {
  MagCoefficients c;
  c.matrix = SensorHardware::softIron().inverse().transpose();
  c.offset = SensorHardware::hardIron();
  return c;
}

// Compares the whole output, so a sample line sent during the same wait would fail it too. The
// ASSERT leaves just this helper; the calling test runs on.
void applyCoefficients(VirtualSensor& sensor, const MagCoefficients& c) {
  ASSERT_EQ(ask(sensor, "$SETCALIBCOEFF\r\n" + packCoefficientBlock(c) + "\r\n"), "$OK\r\n");
}

// Brings a difference of angles into -180 to 180, so headings either side of the wrap count as
// close: 359.5 - 0.5 = 359 becomes -1.
double wrapDegrees(double a) { return std::remainder(a, 360.0); }

TEST(VirtualSensorPhysics, AccelerometerReadsOneGAndTheDeviceTurnsThroughEveryDirection) {
  VirtualSensor sensor;
  sensor.receive("$GO\r\n");
  // Both start outside the possible range, the minimum high and the maximum low, so the first
  // sample replaces them.
  Eigen::Vector3d lowest = Eigen::Vector3d::Constant(9), highest = Eigen::Vector3d::Constant(-9);
  for (const auto& s : collectTextSamples(sensor, 3000)) {  // about a minute
    EXPECT_NEAR(s.acc.norm(), 1.0, 0.015);
    lowest = lowest.cwiseMin(s.acc);
    highest = highest.cwiseMax(s.acc);
  }
  // Each axis has to point nearly straight up and straight down at some time. A device that merely
  // turned about the vertical would fail here.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_LT(lowest[axis], -0.9) << "axis " << axis;
    EXPECT_GT(highest[axis], 0.9) << "axis " << axis;
  }
}

TEST(VirtualSensorPhysics, WithoutDistortionGravityAndFieldStayNinetyPlusDipApart) {
  VirtualSensor sensor;
  sensor.receive("$GO\r\n");
  // The raw field is measured first, on the same sensor, before the coefficients are applied.
  // Without a visible error here, the good angles further down would prove nothing about the
  // correction.
  double worst_distorted = 0.0;
  for (const auto& s : collectTextSamples(sensor, 1000))
    worst_distorted = std::max(worst_distorted, std::abs(angleDegrees(s.acc, s.mag) - 150.0));
  EXPECT_GT(worst_distorted, 10.0) << "the raw field is visibly distorted";

  applyCoefficients(sensor, exactCorrection());
  double sum = 0.0;
  const auto samples = collectTextSamples(sensor, 2000);
  for (const auto& s : samples) {
    const double angle = angleDegrees(s.acc, s.mag);
    EXPECT_NEAR(angle, 90.0 + kDipDegrees, 1.0);
    EXPECT_NEAR(s.mag.norm(), kFieldStrengthMilliGauss, 6.0);
    sum += angle;
  }
  // The mean gets a tighter limit than the single samples: noise averages out over 2000 of them,
  // while a leftover distortion would not.
  EXPECT_NEAR(sum / double(samples.size()), 150.0, 0.1);
}

TEST(VirtualSensorPhysics, CoefficientBlockActsAsRowVectorTimesMatrixAfterTheOffset) {
  SensorOptions still;
  still.still = true;
  VirtualSensor sensor(still);
  MagCoefficients c;
  // The matrix is deliberately not symmetric, so a transposed use shows. For a field of (1, 0, 0)
  // after the offset, row vector times matrix gives (2, 0.5, 0), while matrix times column vector
  // would give (2, 0, 0.1).
  c.matrix << 2.0, 0.5, 0.0,  //
      0.0, 1.0, -0.25,        //
      0.1, 0.0, 3.0;
  c.offset = {10.0, -20.0, 30.0};
  applyCoefficients(sensor, c);
  sensor.receive("$GO\r\n");
  // The sensor lies still, so the pose at time 0 holds for all the samples averaged below.
  const Eigen::Vector3d raw = MeasurementModel::rawField(sensor.motion().at(0.0));
  const Eigen::RowVector3d expected = (raw - c.offset).transpose() * c.matrix;
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  const auto samples = collectTextSamples(sensor, 400);
  for (const auto& s : samples) mean += s.mag / double(samples.size());
  EXPECT_NEAR(mean.x(), expected.x(), 1.0);
  EXPECT_NEAR(mean.y(), expected.y(), 1.0);
  EXPECT_NEAR(mean.z(), expected.z(), 1.0);

  // Raw data mode sends the field as measured, calibration or not.
  ask(sensor, "$SETRAWDATA,1\r\n");
  // The accumulator still holds the calibrated mean and has to be cleared before it is used again.
  mean.setZero();
  for (const auto& s : collectTextSamples(sensor, 400)) mean += s.mag / 400.0;
  EXPECT_LT((mean - raw).norm(), 1.0);
}

TEST(VirtualSensorPhysics, GycalRemovesTheGyroscopeBias) {
  SensorOptions still;
  still.still = true;
  VirtualSensor sensor(still);
  sensor.receive("$GO\r\n");
  // Averages 500 readings of a motionless sensor. The true rate is zero, so what remains is the
  // bias that the sensor leaves in its output.
  auto meanRate = [&sensor] {
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (const auto& s : collectTextSamples(sensor, 500)) mean += s.gyro / 500.0;
    return mean;
  };
  EXPECT_LT((meanRate() - SensorHardware::gyroBias()).norm(), 5e-4);
  ask(sensor, "$GYCAL\r\n");
  EXPECT_LT(meanRate().norm(), 5e-4);
  ask(sensor, "$SETRAWDATA,1\r\n");
  EXPECT_LT((meanRate() - SensorHardware::gyroBias()).norm(), 5e-4) << "raw data keeps the bias";
}

TEST(VirtualSensorPhysics, AccelerometerParametersCorrectTheSentAcceleration) {
  SensorOptions still;
  still.still = true;
  VirtualSensor plain(still), corrected(still);
  // Three offsets come first, then three scale factors, applied as (reading - offset) * scale. A z
  // reading of -1 becomes (-1 + 0.2) * 0.5 = -0.4; y has offset 0 and scale 1 and stays as it is.
  ask(corrected, "$SETACCELPARAMS,0.1,0.0,-0.2,2.0,1.0,0.5\r\n");
  for (VirtualSensor* s : {&plain, &corrected}) s->receive("$GO\r\n");
  const auto a = collectTextSamples(plain, 50), b = collectTextSamples(corrected, 50);
  for (std::size_t i = 0; i < a.size(); ++i) {  // same seed: same noise
    EXPECT_NEAR(b[i].acc.x(), (a[i].acc.x() - 0.1) * 2.0, 1e-4);
    EXPECT_NEAR(b[i].acc.y(), a[i].acc.y(), 1e-4);
    EXPECT_NEAR(b[i].acc.z(), (a[i].acc.z() + 0.2) * 0.5, 1e-4);
  }
}

TEST(VirtualSensorPhysics, AttitudeAgreesWithGravityTheFieldAndTheGyroscope) {
  VirtualSensor sensor;
  sensor.holdStill(true);  // laid down for the gyroscope calibration, then picked up
  sensor.receive("$GYCAL\r\n");
  sensor.holdStill(false);
  ask(sensor, "$SETODR,8,8\r\n");  // 128 Hz
  applyCoefficients(sensor, exactCorrection());
  sensor.receive("$GO\r\n");
  const auto samples = collectTextSamples(sensor, 4000);
  int compared = 0;
  // Stops one short of the end, because each step also reads the following sample.
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const auto& s = samples[i];
    ASSERT_TRUE(s.has_ori);
    const double roll = s.ori_degrees.x() * kDegree, pitch = s.ori_degrees.y() * kDegree;
    const Eigen::Vector3d f = s.acc.normalized();
    // A level device reads (0, 0, -1) g, which gives pitch 0 here and roll 0 below. Pitch depends
    // on x alone, so it can be checked even where roll cannot.
    EXPECT_NEAR(s.ori_degrees.y(), std::asin(f.x()) / kDegree, 0.5);
    if (std::abs(pitch) < 60 * kDegree) {  // roll and heading are ill-defined near +-90
      EXPECT_NEAR(wrapDegrees(s.ori_degrees.x() - std::atan2(-f.y(), -f.z()) / kDegree), 0.0, 1.0);
      // Undoes roll first and pitch second, which turns the measured field into the horizontal
      // plane. The heading then follows from its x and y parts: a level field along -y means a yaw
      // of 90 degrees.
      const Eigen::Vector3d level = Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitY()) *
                                    (Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitX()) * s.mag);
      EXPECT_NEAR(wrapDegrees(s.ori_degrees.z() - std::atan2(-level.y(), level.x()) / kDegree), 0.0, 1.5);
      ++compared;
    }
    // The turn from this sample's attitude to the next is what the
    // gyroscope measured over the period.
    const auto& n = samples[i + 1];
    const Eigen::Matrix3d now = bodyToWorld(roll, pitch, s.ori_degrees.z() * kDegree);
    const Eigen::Matrix3d next =
        bodyToWorld(n.ori_degrees.x() * kDegree, n.ori_degrees.y() * kDegree, n.ori_degrees.z() * kDegree);
    // The transpose of the first attitude times the second is the turn between them, seen from the
    // body, which is the frame the gyroscope measures in. Axis times angle over the elapsed time
    // makes it a rate.
    const Eigen::AngleAxisd turn(now.transpose() * next);
    const Eigen::Vector3d rate = turn.axis() * turn.angle() / (n.t - s.t);
    // The turn spans a whole period, so it is compared with the mean of the readings at both ends.
    EXPECT_LT((rate - (s.gyro + n.gyro) / 2).norm(), 0.01) << "sample " << i;
  }
  // Guards against the pitch condition quietly skipping so many samples that roll and heading go
  // untested.
  EXPECT_GT(compared, 1500);
}

TEST(VirtualSensorPhysics, UncalibratedMagnetometerShowsInTheYaw) {
  VirtualSensor sensor;
  sensor.receive("$GO\r\n");
  double worst = 0.0;
  for (const auto& s : collectTextSamples(sensor, 1000)) {
    // The truth is taken at the sample's own time, since the device keeps turning between samples.
    const double true_yaw = sensor.motion().at(s.t).yaw / kDegree;
    worst = std::max(worst, std::abs(wrapDegrees(s.ori_degrees.z() - true_yaw)));
  }
  EXPECT_GT(worst, 5.0);

  applyCoefficients(sensor, exactCorrection());
  for (const auto& s : collectTextSamples(sensor, 1000)) {
    const Pose truth = sensor.motion().at(s.t);
    EXPECT_NEAR(wrapDegrees(s.ori_degrees.z() - truth.yaw / kDegree), 0.0, 0.01);
    EXPECT_NEAR(wrapDegrees(s.ori_degrees.x() - truth.roll / kDegree), 0.0, 0.01);
  }
}

TEST(VirtualSensorPhysics, WithoutItsReferenceTheHeadingDriftsWithTheGyroscopeBias) {
  VirtualSensor sensor;
  // With the magnetometer out of use nothing pulls the heading back, so the gyroscope's
  // uncorrected bias adds up.
  ask(sensor, "$SETMAGUSE,0\r\n");
  sensor.receive("$GO\r\n");
  const auto samples = collectTextSamples(sensor, 512);  // ten seconds
  const double drift = wrapDegrees(samples.back().ori_degrees.z() - sensor.motion().at(samples.back().t).yaw / kDegree);
  // Bias times elapsed time, turned into degrees: 0.01 rad/s over 10 seconds would give 0.1 rad,
  // about 5.7 degrees.
  EXPECT_NEAR(drift, SensorHardware::gyroBias().z() * (samples.back().t - samples.front().t) / kDegree, 0.5);
}

TEST(VirtualSensorPhysics, TemperatureIsPlausibleAndWarmsSlowly) {
  VirtualSensor sensor;
  sensor.receive("$GO\r\n");
  const auto first = collectTextSamples(sensor, 50);
  // Jumps to ten minutes without keeping the output, so the next batch holds samples from after
  // the warming and not a backlog.
  sensor.advanceTo(600.0, false);
  const auto later = collectTextSamples(sensor, 50);
  for (const auto* batch : {&first, &later})
    for (const auto& s : *batch) {
      EXPECT_GT(s.temperature, 20.0);
      EXPECT_LT(s.temperature, 35.0);
    }
  EXPECT_GT(later.back().temperature, first.back().temperature + 2.0);
}

}  // namespace
}  // namespace zirn::sim
