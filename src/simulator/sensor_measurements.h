#pragma once
// What the sensor measures and estimates at one moment, given how it moves,
// its hardware flaws and its settings.

#include "simulator/sensor_motion.h"
#include "simulator/sensor_settings.h"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <cstdint>
#include <random>

namespace zirn::sim {

inline constexpr double kStandardGravity = 9.80665;  // m/s^2 per g

struct Sample {
  Eigen::Vector3d gyro = Eigen::Vector3d::Zero();  // rad/s
  Eigen::Vector3d mag = Eigen::Vector3d::Zero();   // mG
  Eigen::Vector3d acc = Eigen::Vector3d::Zero();   // g
  double temperature = 0.0;                        // degrees Celsius
  // The sensor's attitude estimate.
  double roll = 0.0, pitch = 0.0, yaw = 0.0;  // rad
  Eigen::Matrix3d rot = Eigen::Matrix3d::Identity();
  Eigen::Quaterniond quat = Eigen::Quaterniond::Identity();
  // Turn and velocity change over the sample period, in the device frame.
  Eigen::Quaterniond dq = Eigen::Quaterniond::Identity();
  Eigen::Vector3d dv = Eigen::Vector3d::Zero();  // m/s
};

// The flaws this unit left the factory with.
struct SensorHardware {
  // Raw field = softIron() * true field + hardIron().
  static Eigen::Matrix3d softIron();
  static Eigen::Vector3d hardIron();  // mG
  static Eigen::Vector3d gyroBias();  // rad/s
};

class MeasurementModel {
 public:
  MeasurementModel(bool still, std::uint64_t seed);

  // One sample at time t (seconds), dt after the previous one.
  Sample measure(double t, double dt, const SensorSettings& settings);

  const SensorMotion& motion() const { return motion_; }
  SensorMotion& motion() { return motion_; }
  // The magnetometer's raw reading for a pose, without noise.
  static Eigen::Vector3d rawField(const Pose& pose);
  static double temperatureAt(double t);

 private:
  double noise(double sigma) { return std::normal_distribution<double>(0.0, sigma)(rng_); }
  Eigen::Vector3d noise3(double sigma) { return {noise(sigma), noise(sigma), noise(sigma)}; }

  SensorMotion motion_;
  std::mt19937_64 rng_;
  // Attitude error gathered from the uncorrected gyroscope while the filter
  // has no reference for it: roll, pitch, yaw.
  Eigen::Vector3d drift_ = Eigen::Vector3d::Zero();
};

// Sent magnetic field for a raw one: (raw - offset) * matrix, as a row vector.
Eigen::Vector3d applyMagCalibration(const SensorSettings& settings, const Eigen::Vector3d& raw);

}  // namespace zirn::sim
