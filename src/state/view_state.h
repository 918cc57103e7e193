/*
 * Holds display settings as plain data with start values and no methods. Some facts are stored
 * more than once: a panel has a shown flag and an icon colour, the angle unit has two flags and an
 * axis title. Code that changes one of these has to write its partners too. The start values
 * agree: the attitude graph is shown with a green icon, the other two panels are hidden with white
 * ones.
 */
#pragma once

#include "look/colours.h"

#include <string>
#include <vector>

namespace zirn {

// What the views show and how: panels, locks, colours, graph settings,
// frozen copies, units.
struct ViewState {
  // Both limits start at the same values as gyro_range and accel_range in DeviceSettings.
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
  // Plain vectors, as RollingList::toVector() returns them, so later appends to the live lists
  // leave them unchanged. These start empty; the attitude copies below start with one 0.0.
  std::vector<double> accX_data_list_pause, accY_data_list_pause, accZ_data_list_pause;
  std::vector<double> gyroX_data_list_pause, gyroY_data_list_pause, gyroZ_data_list_pause;
  std::vector<double> magX_data_list_pause, magY_data_list_pause, magZ_data_list_pause;
  bool show_roll_axis = true, show_pitch_axis = true, show_yaw_axis = true;
  // The unit flags start as opposites, matching the degree title below.
  bool attitude_unit_degree = true;
  bool attitude_unit_radian = false;
  std::string attitude_axis_title = "Degree(°)";  // UTF-8
  double graph_maximum_y = 180.0;
  // From -180 to 180 this gives 12 steps.
  double attitude_graph_interval_y = 30.0;
  bool attitude_graph_paused = false;
  std::vector<double> roll_data_list_pause{0.0}, pitch_data_list_pause{0.0}, yaw_data_list_pause{0.0};
};

}  // namespace zirn
