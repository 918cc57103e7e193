#pragma once
// The settings a sensor keeps: what the settings and calibration commands
// change, what $GETSTATEINFO and the other queries report.

#include "simulator/sensor_options.h"

#include <Eigen/Core>

#include <array>

namespace zirn::sim {

// Bits of the output data type mask, in type (and frame) order.
enum OutputBit : int { kImuBit = 0, kOriBit, kRotBit, kQuatBit, kDqBit, kDvBit, kOutputTypeCount };

inline constexpr int kBaseRateHz = 1024;

struct SensorSettings {
  // $SETODR's two dividers: the first for high speed, the second for low.
  int hs_divider = 20;
  int ls_divider = 20;
  bool high_speed = false;
  int output_mask = 0b11;
  bool mag_use = true;
  bool accel_use = true;
  bool filter_on = true;
  // Raw data: the magnetometer, gyroscope and accelerometer are sent
  // without the sensor's own corrections (a magnetic calibration fits them).
  bool raw_data = false;
  int accel_range_g = 60;
  int gyro_range_dps = 4000;
  // Ox, Oy, Oz, thetax, thetay, thetaz: sent acceleration = (raw - O) * theta.
  std::array<double, 6> accel_params{0.0, 0.0, 0.0, 1.0, 1.0, 1.0};

  bool gyro_calibrated = false;
  Eigen::Vector3d gyro_bias_estimate = Eigen::Vector3d::Zero();  // rad/s, subtracted

  bool mag_calibrated = false;
  // Sent magnetic field (row vector) = (raw - mag_offset) * mag_matrix.
  Eigen::Matrix3d mag_matrix = Eigen::Matrix3d::Identity();
  Eigen::Vector3d mag_offset = Eigen::Vector3d::Zero();

  int divider() const { return high_speed ? hs_divider : ls_divider; }
  double rateHz() const { return double(kBaseRateHz) / divider(); }

  static SensorSettings factory(SensorKind kind) {
    SensorSettings s;
    if (kind == SensorKind::ImuOnly) s.output_mask = 1 << kImuBit;
    return s;
  }
};

}  // namespace zirn::sim
