#pragma once
// The three usage check boxes hold each other: the filter can be switched
// off only while both sensors are in use, and neither sensor can be switched
// off while the filter is off.

#include <string>

namespace zirn {

struct SensorUsage {
  bool magnetometer = true;
  bool accelerometer = true;
  bool filter = true;

  bool operator==(const SensorUsage&) const = default;
};

enum class UsageBox { Magnetometer, Accelerometer, Filter };

// The flags after a click that proposes `wanted` for one box.
SensorUsage clickUsageBox(SensorUsage usage, UsageBox box, bool wanted);

// "True" or "False", as the magnetometer usage is shown.
std::string magnetometerUsageLabel(bool in_use);

}  // namespace zirn
