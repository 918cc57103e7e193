#pragma once

#include "state/stream_mode.h"

#include <string>
#include <vector>

namespace zirn {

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

}  // namespace zirn
