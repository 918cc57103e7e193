#pragma once
// Settings dialog choices the tests share: the documented example and one
// that changes every row.

#include "settings/settings_save.h"

namespace zirn::testing {

// 51 Hz, high speed, IMU and ORI, 60 g, 4000 dps, every usage on.
inline SettingsChoice exampleSettingsChoice() {
  SettingsChoice c;
  c.speed = StreamMode::binary;
  return c;
}

// 10 Hz, low speed, IMU only, 15 g, 125 dps, magnetometer off.
inline SettingsChoice everyRowChangedChoice() {
  SettingsChoice c;
  c.rate_hz = 10.0;
  c.speed = StreamMode::text;
  c.output_mask = 1;
  c.accel_range_g = 15.0;
  c.gyro_range_dps = 125.0;
  c.usage.magnetometer = false;
  return c;
}

}  // namespace zirn::testing
