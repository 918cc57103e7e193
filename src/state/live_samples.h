#pragma once

#include "state/rolling_list.h"
#include "state/sample.h"

namespace zirn {

// The latest decoded values and the rolling lists the graphs draw.
struct LiveSamples {
  double roll = 0.0, pitch = 0.0, yaw = 0.0;
  double gyro_x = 0.0, gyro_y = 0.0, gyro_z = 0.0;
  double acc_x = 0.0, acc_y = 0.0, acc_z = 0.0;
  double mag_x = 0.0, mag_y = 0.0, mag_z = 0.0;
  double temperature = 0.0;
  double dq_w = 0.0, dq_x = 0.0, dq_y = 0.0, dq_z = 0.0;
  double dv_x = 0.0, dv_y = 0.0, dv_z = 0.0;
  Matrix3 ROT_matrix_data{};
  RollingList roll_data_list{0.0}, pitch_data_list{0.0}, yaw_data_list{0.0};
  RollingList accX_data_list{0.0}, accY_data_list{0.0}, accZ_data_list{0.0};
  RollingList gyroX_data_list{0.0}, gyroY_data_list{0.0}, gyroZ_data_list{0.0};
  RollingList magX_data_list{0.0}, magY_data_list{0.0}, magZ_data_list{0.0};
  RollingList temperature_data_list;
  // Replaces the twelve graph lists with empty ones (temperature stays).
  void resetRollingLists();
};

}  // namespace zirn
