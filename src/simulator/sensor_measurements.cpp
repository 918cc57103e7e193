#include "simulator/sensor_measurements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zirn::sim {

namespace {
constexpr double kGyroNoise = 0.0015;  // rad/s
constexpr double kAccNoise = 0.002;    // g
constexpr double kMagNoise = 1.2;      // mG
constexpr double kTemperatureNoise = 0.02;

Eigen::Vector3d clampToRange(const Eigen::Vector3d& v, double range) {
  return v.cwiseMax(-range).cwiseMin(range);
}

// Heading of a field seen by a device at the given roll and pitch.
double headingOf(const Eigen::Vector3d& field_body, double roll, double pitch) {
  const Eigen::Vector3d level = Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitY()) *
                                (Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitX()) * field_body);
  return std::atan2(-level.y(), level.x());
}
}  // namespace

Eigen::Matrix3d SensorHardware::softIron() {
  Eigen::Matrix3d m;
  m << 1.12, 0.07, -0.04,  //
      0.07, 0.91, 0.05,    //
      -0.04, 0.05, 1.03;
  return m;
}
Eigen::Vector3d SensorHardware::hardIron() { return {135.0, -82.0, 46.0}; }
Eigen::Vector3d SensorHardware::gyroBias() { return {0.021, -0.013, 0.008}; }

MeasurementModel::MeasurementModel(bool still, std::uint64_t seed) : motion_(still), rng_(seed) {}

Eigen::Vector3d MeasurementModel::rawField(const Pose& pose) {
  return SensorHardware::softIron() * (pose.body_to_world.transpose() * earthFieldNed()) + SensorHardware::hardIron();
}

double MeasurementModel::temperatureAt(double t) {
  // Warms up from 23 degrees after power-up, with a slow ripple.
  return 23.0 + 7.0 * (1.0 - std::exp(-t / 600.0)) + 0.25 * std::sin(t / 45.0);
}

Eigen::Vector3d applyMagCalibration(const SensorSettings& settings, const Eigen::Vector3d& raw) {
  return settings.mag_matrix.transpose() * (raw - settings.mag_offset);
}

Sample MeasurementModel::measure(double t, double dt, const SensorSettings& s) {
  const Pose pose = motion_.at(t);
  const Eigen::Matrix3d world_to_body = pose.body_to_world.transpose();
  Sample out;

  // Gyroscope
  Eigen::Vector3d gyro = pose.rate_body + SensorHardware::gyroBias() + noise3(kGyroNoise);
  if (!s.raw_data) gyro -= s.gyro_bias_estimate;
  out.gyro = clampToRange(gyro, s.gyro_range_dps * std::numbers::pi / 180.0);

  // Accelerometer
  Eigen::Vector3d acc = world_to_body * restingSpecificForceNed() + noise3(kAccNoise);
  if (!s.raw_data) {
    for (int i = 0; i < 3; ++i) acc[i] = (acc[i] - s.accel_params[i]) * s.accel_params[3 + i];
  }
  out.acc = clampToRange(acc, s.accel_range_g);

  // Magnetometer
  const Eigen::Vector3d raw_field = rawField(pose);
  const Eigen::Vector3d field = raw_field + noise3(kMagNoise);
  out.mag = s.raw_data ? field : applyMagCalibration(s, field);

  out.temperature = temperatureAt(t) + noise(kTemperatureNoise);

  // Attitude: the filter holds roll and pitch to gravity and yaw to the
  // magnetometer (as calibrated, so a poor calibration shows in the yaw);
  // without a reference an angle follows the gyroscope and drifts with what
  // is left of its bias.
  const bool tilt_aided = s.filter_on && s.accel_use;
  const bool heading_aided = s.filter_on && s.mag_use;
  const Eigen::Vector3d residual_bias = SensorHardware::gyroBias() - s.gyro_bias_estimate;
  if (tilt_aided) {
    drift_.x() = drift_.y() = 0.0;
  } else {
    drift_.x() += residual_bias.x() * dt;
    drift_.y() += residual_bias.y() * dt;
  }
  if (heading_aided) {
    drift_.z() = 0.0;
  } else {
    drift_.z() += residual_bias.z() * dt;
  }
  out.roll = std::remainder(pose.roll + drift_.x(), 2.0 * std::numbers::pi);
  out.pitch = std::clamp(pose.pitch + drift_.y(), -std::numbers::pi / 2, std::numbers::pi / 2);
  out.yaw = heading_aided ? headingOf(applyMagCalibration(s, raw_field), out.roll, out.pitch)
                          : std::remainder(pose.yaw + drift_.z(), 2.0 * std::numbers::pi);
  out.rot = bodyToWorld(out.roll, out.pitch, out.yaw);
  out.quat = Eigen::Quaterniond(out.rot).normalized();

  // Increments over the period, from what was measured.
  const double turned = out.gyro.norm() * dt;
  out.dq = turned > 0.0 ? Eigen::Quaterniond(Eigen::AngleAxisd(turned, out.gyro.normalized()))
                        : Eigen::Quaterniond::Identity();
  out.dv = out.acc * kStandardGravity * dt;
  return out;
}

}  // namespace zirn::sim
