/*
 * Works out what a save has to do without sending or changing anything itself. planSettingsSave
 * derives the divider and the graph window from the same rate and lays the steps out in their
 * fixed order. settingsSaveCommands builds that same plan and keeps just its command lines, so the
 * two cannot disagree on text or order.
 */
#include "settings/settings_save.h"

#include <algorithm>
#include <cmath>

#include "serial/settings_commands.h"
#include "settings/rate_field.h"

namespace zirn {

namespace {
constexpr double kGraphSamples = 256.0;
}  // namespace

std::string streamModeLabel(StreamMode mode) { return mode == StreamMode::binary ? "High Speed" : "Low Speed"; }
std::string accelRangeLabel(int g) { return std::to_string(g) + " g"; }
std::string gyroRangeLabel(int dps) { return std::to_string(dps) + " Dps"; }

int graphTimeMinimum(double rate_hz) {
  // At 51 Hz, 256 / 51 = 5.02 gives -5; a rate below 1 counts as 1 and gives -256.
  return -int(std::trunc(kGraphSamples / std::max(rate_hz, double(kLowestRateHz))));
}

SettingsSavePlan planSettingsSave(const SettingsChoice& c) {
  SettingsSavePlan plan;
  plan.divider = rateDivider(c.rate_hz);
  plan.graph_time_minimum = graphTimeMinimum(c.rate_hz);
  // Any mode other than binary, none included, is sent as 0.
  const int speed_index = c.speed == StreamMode::binary ? 1 : 0;
  // A step's change is applied before its command is sent, so the pairing matters: the decoding
  // speed switches just ahead of the output command that carries the same speed. The graph window
  // step has no command of its own.
  plan.steps = {
      {SaveStateChange::None, commands::setOdr(plan.divider)},
      {SaveStateChange::None, commands::setMagUse(c.usage.magnetometer)},
      {SaveStateChange::None, commands::setAccelUse(c.usage.accelerometer)},
      {SaveStateChange::None, commands::setFilterOn(c.usage.filter)},
      {SaveStateChange::SpeedModeApplied, commands::setOutConf(speed_index, c.output_mask)},
      {SaveStateChange::GraphTimeWindowReset, {}},
      {SaveStateChange::AccelGraphLimitSet, commands::setAccelRange(int(std::trunc(c.accel_range_g)))},
      {SaveStateChange::GyroGraphLimitSet, commands::setGyroRange(int(std::trunc(c.gyro_range_dps)))},
  };
  return plan;
}

std::vector<std::string> settingsSaveCommands(const SettingsChoice& choice) {
  std::vector<std::string> lines;
  // The plan is a temporary, but the loop's range binds to its steps member and so keeps the whole
  // plan alive until the loop ends.
  for (const SettingsSaveStep& step : planSettingsSave(choice).steps)
    if (!step.command.empty()) lines.push_back(step.command);
  return lines;
}

}  // namespace zirn
