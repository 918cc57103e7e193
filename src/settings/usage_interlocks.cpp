/*
 * Applies one click to the usage flags so that the filter is never switched off while a sensor is
 * out of use, nor a sensor while the filter is off.
 */
#include "settings/usage_interlocks.h"

namespace zirn {

SensorUsage clickUsageBox(SensorUsage usage, UsageBox box, bool wanted) {
  switch (box) {
    case UsageBox::Magnetometer:
      usage.magnetometer = usage.filter ? wanted : true;
      break;
    case UsageBox::Accelerometer:
      usage.accelerometer = usage.filter ? wanted : true;
      break;
    case UsageBox::Filter:
      // With either sensor off, the click gives true whatever was wanted; both sensors may be off
      // while the filter is on.
      usage.filter = usage.magnetometer && usage.accelerometer ? wanted : true;
      break;
  }
  return usage;
}

std::string magnetometerUsageLabel(bool in_use) { return in_use ? "True" : "False"; }

}  // namespace zirn
