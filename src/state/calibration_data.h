#pragma once

#include <Eigen/Core>
#include <QByteArray>

#include <string>
#include <vector>

namespace zirn {

// Calibration results and working data: the samples of the last
// collection (index-aligned) and what the solver made of them. Matrices
// are 0×0 until the first run.
struct CalibrationData {
  std::string gyro_calibration_status = "Application Newly Opened!";
  std::string mag_calibration_status = "Application Newly Opened!";
  double accel_Ox = 0.0, accel_Oy = 0.0, accel_Oz = 0.0;
  double accel_thetax = 1.0, accel_thetay = 1.0, accel_thetaz = 1.0;
  std::string accel_Ox_text = "0.0", accel_Oy_text = "0.0", accel_Oz_text = "0.0";
  std::string accel_thetax_text = "1.0", accel_thetay_text = "1.0", accel_thetaz_text = "1.0";
  // Collected while the sensor turned: what the fits are made from.
  std::vector<double> collected_mag_x, collected_mag_y, collected_mag_z;
  std::vector<double> collected_acc_x, collected_acc_y, collected_acc_z;
  Eigen::MatrixXd mag_offset;   // 1×3
  Eigen::MatrixXcd mag_matrix;  // 3×3, upper triangular
  Eigen::MatrixXd acc_offset;   // 1×3
  Eigen::MatrixXcd acc_matrix;  // 3×3, upper triangular
  // The magnetometer matrix turned to the accelerometer's axes.
  Eigen::MatrixXd mag_aligned_matrix;
  // The packed block written to the sensor.
  QByteArray coefficient_block;
};

}  // namespace zirn
