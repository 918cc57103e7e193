#pragma once
// The shared state, in owned parts: each workflow or view takes the part it
// needs. Plain fields, read and written on the UI thread only; views redraw
// from them on their timers.

#include "look/colours.h"
#include "state/console_list.h"
#include "state/rolling_list.h"
#include "state/sample.h"
#include "state/stream_mode.h"

#include <Eigen/Core>

#include <QByteArray>

#include <array>
#include <string>
#include <vector>

namespace zirn {

inline const std::string kDeviceNotConnected = "--Device Not Connected--";
inline const std::string kAppVersion = "1.0.0";

// The ports the last scan found and the one chosen.
struct PortScan {
  // The port chosen last; empty without a connection.
  std::string selected_port_name;
  std::vector<std::string> selectableports{" "};
  std::vector<std::string> selectableportsCOM{" "};
  long long found_device_count = 0;
  std::string selected_port_label;
  bool port_dropdown_enabled = false;
  std::string scan_reply_text;
  std::vector<std::string> scan_reply_fields;
};

// Who the connected sensor says it is.
struct DeviceIdentity {
  std::string id_reply;
  std::string model = kDeviceNotConnected;
  std::string firmware = kDeviceNotConnected;
  std::string serial_number = kDeviceNotConnected;
};

// The sensor's settings as the host last read or sent them.
struct DeviceSettings {
  std::string state_info_reply = "No state info";
  std::vector<std::string> state_info_array{" "};
  double odr = 51.0;
  double odr_selected = 51.0;
  double odr_edit = 51.0;
  long long odr_divider = 20;  // the sensor starts at 1024 / 20 Hz
  std::string odr_label = "Set ODR";
  // How the sensor streams; `none` until its state reply said.
  StreamMode stream_mode = StreamMode::none;
  StreamMode stream_mode_setting = StreamMode::none;
  std::string speed_type_label = "Set Speed";
  long long output_config = 0;
  std::vector<bool> selected_output_data_types{true, true, false, false, false, false};
  std::string output_types_label;
  double gyro_range = 4000.0;
  double accel_range = 60.0;
  std::string gyro_range_label = "Set Gyro Range";
  std::string accel_range_label = "Set Accel Range";
  bool mag_usage = true;
  bool accel_usage = true;
  bool filter_usage = true;
  std::string mag_usage_label;
};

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
  std::vector<double> magX_matlab, magY_matlab, magZ_matlab;
  std::vector<double> accX_matlab, accY_matlab, accZ_matlab;
  Eigen::MatrixXd om_matlab;    // 1×3
  Eigen::MatrixXcd Mm_matlab;   // 3×3, upper triangular
  Eigen::MatrixXd oa_matlab;    // 1×3
  Eigen::MatrixXcd Ma_matlab;   // 3×3, upper triangular
  Eigen::MatrixXd Mm_Rx_Ry_Rz_matlab;
  QByteArray mag_accel_calibration_bytedata;
  // Shares the buffer above: the bytes written to the port.
  QByteArray mag_accel_calibration_uint8_list;
};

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

// Whether a sensor streams to us, and the GO / STOP colours.
struct ConnectionState {
  bool sensor_connected = false;
  Colour GO_color = colours::white;
  Colour STOP_color = colours::red;
};

// What the views show and how: panels, locks, colours, graph settings,
// frozen copies, units.
struct ViewState {
  double gyro_graph_limit = 4000.0;
  double accel_graph_limit = 60.0;
  bool three_d_view_locked = false;
  bool attitude_graph_locked = false;
  std::string three_d_view_tooltip = "3D View";
  std::string attitude_graph_tooltip = "Show Attitude Graph";
  bool show_attitude_graph = true;
  bool show_three_d_view = false;
  bool show_inertial_graph = false;
  Colour show_attitude_graph_icon_color = colours::green;
  Colour show_inertial_graph_icon_color = colours::white;
  Colour threeD_view_icon_color = colours::white;
  Colour gyroscope_calibration_icon_color = colours::white;
  Colour magnetic_calibration_icon_color = colours::white;
  Colour accelerometer_calibration_icon_color = colours::white;
  Colour factory_reset_icon_color = colours::white;
  Colour measurement_graph_play_button_color = colours::green;
  Colour attitude_graph_play_button_color = colours::green;
  Colour measurement_graph_pause_button_color = ZIRN_color;
  Colour attitude_graph_pause_button_color = ZIRN_color;
  // Graph settings
  double graph_timer_min = -5.0;
  double graph_timer_min_imu = -5.0;
  double attitude_graph_oldest = 0.0;
  double measurement_graph_oldest = 0.0;
  double graph_minimum_y = -180.0;
  // Graph flags, frozen copies and attitude axis (graph area, measurement
  // and attitude graphs, graph settings)
  bool discrete_graph = false;
  bool show_accel_x = true, show_accel_y = true, show_accel_z = true;
  bool show_gyro_x = true, show_gyro_y = true, show_gyro_z = true;
  bool show_mag_x = true, show_mag_y = true, show_mag_z = true;
  bool measurement_graph_paused = false;
  std::vector<double> accX_data_list_pause, accY_data_list_pause, accZ_data_list_pause;
  std::vector<double> gyroX_data_list_pause, gyroY_data_list_pause, gyroZ_data_list_pause;
  std::vector<double> magX_data_list_pause, magY_data_list_pause, magZ_data_list_pause;
  bool show_roll_axis = true, show_pitch_axis = true, show_yaw_axis = true;
  bool attitude_unit_degree = true;
  bool attitude_unit_radian = false;
  std::string attitude_axis_title = "Degree(°)";  // UTF-8
  double graph_maximum_y = 180.0;
  double attitude_graph_interval_y = 30.0;
  bool attitude_graph_paused = false;
  std::vector<double> roll_data_list_pause{0.0}, pitch_data_list_pause{0.0}, yaw_data_list_pause{0.0};
};

// The console's lists and the one shown.
struct ConsoleState {
  ConsoleList all, sent, received, warning, error;
  ConsoleFilter filter = ConsoleFilter::all;
  // What the command entry holds, as the bytes it would send.
  std::string typed_command;
};

// The application: where logs go, and the version it shows.
struct AppInfo {
  std::string log_folder;
  std::string app_version_label = kAppVersion;
};

struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  PortScan scan;
  DeviceIdentity identity;
  DeviceSettings settings;
  CalibrationData calibration;
  LiveSamples samples;
  ConnectionState connection;
  ViewState view;
  ConsoleState console;
  AppInfo app;
};

}  // namespace zirn
