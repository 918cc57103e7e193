#pragma once
// Lines the user types into the console entry. A few commands that change
// the sensor's settings are mirrored into AppState so the rest of the
// application keeps agreeing with the sensor; everything else passes through.

#include "state/stream_mode.h"

#include <array>
#include <optional>
#include <string>

namespace zirn {

struct AppState;
struct DeviceSettings;
class DeviceSession;

// What a typed line changes in AppState; unset fields stay as they are.
struct TypedStateChanges {
  std::optional<StreamMode> stream_mode{};
  std::optional<StreamMode> stream_mode_setting{};
  std::optional<std::string> speed_type_label{};
  // Entries 0 to 3 (IMU, ORI, ROT, QUAT) of selected_output_data_types.
  std::optional<std::array<bool, 4>> output_type_flags{};
  std::optional<std::string> output_types_label{};
  std::optional<std::string> odr_label{};
  std::optional<double> odr_selected{};
  std::optional<long long> odr_divider{};
  std::optional<double> odr{};
  std::optional<double> graph_timer_min{};
  std::optional<double> graph_timer_min_imu{};
  std::optional<double> attitude_graph_oldest{};
  std::optional<double> measurement_graph_oldest{};
  std::optional<bool> mag_usage{};
  std::optional<std::string> mag_usage_label{};

  bool operator==(const TypedStateChanges&) const = default;
};

struct TypedCommandOutcome {
  TypedStateChanges changes;
  std::optional<std::string> line_to_send;  // with its "\r\n"
  std::optional<std::string> warning;       // logged after the line is sent

  bool operator==(const TypedCommandOutcome&) const = default;
};

inline const std::string kGyroCalibrationFromConsoleWarning =
    "Gyroscope calibration from console cannot be detected by application automatically. "
    "Please scan and reconnect sensor to detect calibration status.\r\n";

// Decides, without touching anything, what submitting `text` does. Nothing
// at all while no port is open.
TypedCommandOutcome interpretTypedCommand(const std::string& text, const DeviceSettings& settings, bool port_open);

void applyTypedStateChanges(const TypedStateChanges& changes, AppState& state);

// Submits one typed line: state first, then the line to the link (which
// logs it once written), then the warning.
void submitTypedCommand(DeviceSession& session, const std::string& text);

}  // namespace zirn
