#pragma once
// What the settings dialog offers and what "Save and Send Changes" does with
// it: the ordered steps, each a state change, a command line and a pause.

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "settings/usage_interlocks.h"
#include "state/stream_mode.h"

namespace zirn {

std::string streamModeLabel(StreamMode mode);  // "Low Speed", "High Speed"

inline constexpr std::array kAccelRangesG{15, 30, 60};
inline constexpr std::array kGyroRangesDps{125, 250, 500, 1000, 2000, 4000};
std::string accelRangeLabel(int g);   // "15 g"
std::string gyroRangeLabel(int dps);  // "125 Dps"

// The values the dialog sends, as the user left them.
struct SettingsChoice {
  double rate_hz = 51.0;
  StreamMode speed = StreamMode::text;
  int output_mask = 0b11;
  double accel_range_g = 60.0;
  double gyro_range_dps = 4000.0;
  SensorUsage usage;
};

// What the sequence changes in the application just before a step's command.
enum class SaveStateChange {
  None,
  SpeedModeApplied,      // the speed the stream is decoded in becomes the chosen one
  GraphTimeWindowReset,  // the time axes start at graphTimeMinimum() and end at 0
  AccelGraphLimitSet,    // the acceleration graph's limit becomes the range
  GyroGraphLimitSet,     // the angular rate graph's limit becomes the range
};

struct SettingsSaveStep {
  SaveStateChange change = SaveStateChange::None;
  std::string command;  // empty: the step only changes state and pauses
};

inline constexpr std::chrono::milliseconds kSettingsStepPause{50};

struct SettingsSavePlan {
  int divider = 0;  // 1024 / rate, truncated: the rate the sensor runs at
  int graph_time_minimum = 0;
  // In order; each is followed by kSettingsStepPause. The sample lists are
  // emptied and the choice committed before the first.
  std::vector<SettingsSaveStep> steps;
};

SettingsSavePlan planSettingsSave(const SettingsChoice& choice);
// Only the command lines of the plan, in order.
std::vector<std::string> settingsSaveCommands(const SettingsChoice& choice);

// The oldest edge of the graphs' time axes at a rate: -(256 / rate),
// truncated toward zero, so 256 samples fill the window.
int graphTimeMinimum(double rate_hz);

}  // namespace zirn
