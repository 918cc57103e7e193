#pragma once
// The settings dialog's effect on the application: what it remembers when it
// opens, what Close puts back, and "Save and Send Changes" as one sequence of
// commands with pauses.

#include "settings/settings_save.h"

#include <QCoroTask>

#include <string>
#include <vector>

namespace zirn {

struct AppState;
struct DeviceSettings;
class DeviceSession;

// The shown settings the dialog may change while open; Close puts them back,
// and the output type and magnetometer texts agree with the flags after it.
struct SettingsAtOpening {
  std::string rate_label, speed_label, gyro_range_label, accel_range_label;
  std::vector<bool> output_types;
  bool accel_usage = true, filter_usage = true, mag_usage = true;
};

SettingsAtOpening rememberSettings(const DeviceSettings& settings);
void restoreSettings(DeviceSettings& settings, const SettingsAtOpening& saved);

// The dialog's working values as it opens: the committed rate, speed, ranges,
// output mask and usage flags. A speed not known yet counts as low, the
// sensor's own start-up mode.
SettingsChoice choiceFromState(const DeviceSettings& settings);

// Empties the graph lists, commits the choice, then sends every setting with
// a pause after each, changing the application's state between commands as
// the sensor's changes take effect. Without an open port the lines are only
// logged.
QCoro::Task<> sendSettings(DeviceSession& session, SettingsChoice choice);

}  // namespace zirn
