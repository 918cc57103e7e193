// The sensor's command set: queries, settings, calibration and streaming.

#include "simulator/virtual_sensor.h"

#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace zirn::sim {

namespace {
using Fields = std::vector<std::string>;

// Field 0 is the command name, so arguments start at 1. A missing field and one that does not
// parse both give nothing, so callers need a single check.
std::optional<long long> integerField(const Fields& f, std::size_t i) {
  if (i >= f.size()) return std::nullopt;
  return parseInteger(f[i]);
}

// A 0/1 switch, the only argument of its command.
std::optional<bool> switchArgument(const Fields& f) {
  if (f.size() != 2) return std::nullopt;
  const auto v = integerField(f, 1);
  if (!v || (*v != 0 && *v != 1)) return std::nullopt;
  return *v == 1;
}

// The rate as the sensor prints it: at most two decimals, no trailing zeros.
std::string rateText(double hz) {
  // With two decimals, 25.60 becomes "25.6" and 100.00 becomes "100". The decimal point stops the
  // loop, so the zeros of 100 itself survive.
  std::string s = fixedText(hz, 2);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

const char* yesNo(bool b) { return b ? "Y" : "N"; }
const char* oneZero(bool b) { return b ? "1" : "0"; }

constexpr std::array kAccelRanges{15, 30, 60};
constexpr std::array kGyroRanges{125, 250, 500, 1000, 2000, 4000};

// Compares in long long, before any cast to int: 4294967311, which is 2^32 + 15, does not pass for
// 15.
template <std::size_t N>
bool oneOf(long long v, const std::array<int, N>& allowed) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}
}  // namespace

// Most commands are matched on name and argument count together, so a known name with the wrong
// count, such as "$GO,1", falls through to the final $ERR. Changes go to settings_ only; saved_ is
// written by $SAVECAL and $FACTORYRESET.
void VirtualSensor::handleCommand(const Fields& f) {
  const std::string& name = f[0];
  // The list must hold at least the name; for an empty one this subtraction would wrap round.
  const std::size_t args = f.size() - 1;
  SensorSettings& s = settings_;

  // Queries
  if (name == "$GETID" && args == 0) {
    return reply("$ID," + options_.reportedModelName() + "," + options_.firmware_version + "," +
                     options_.serial_number,
                 true);
  }
  if (name == "$GETSTATEINFO" && args == 0) {
    return reply("$STATEINFO," + rateText(s.rateHz()) + "," + (s.high_speed ? "HS" : "LS") + "," +
                     std::to_string(s.output_mask) + "," + yesNo(s.gyro_calibrated) + "," +
                     yesNo(s.mag_calibrated) + "," + oneZero(s.mag_use) + "," + oneZero(s.accel_use) + "," +
                     oneZero(s.filter_on),
                 true);
  }
  if (name == "$GETACCELRANGE" && args == 0) return reply("$ACCELRANGE," + std::to_string(s.accel_range_g), true);
  if (name == "$GETGYRORANGE" && args == 0) return reply("$GYRORANGE," + std::to_string(s.gyro_range_dps), true);
  if (name == "$GETACCELPARAMS" && args == 0) {
    std::string text = "$ACCELPARAMS";
    for (double p : s.accel_params) text += "," + numberText(p);
    return reply(text, true);
  }
  if (name == "$GETODRINFO" && args == 0) {
    return reply("$ODRINFO," + std::to_string(kBaseRateHz) + "," + std::to_string(s.hs_divider) + "," +
                     std::to_string(s.ls_divider),
                 true);
  }
  if (name == "$GETCALINFO" && args == 0) {
    return reply(std::string("$CALINFO,") + oneZero(s.gyro_calibrated) + "," + oneZero(s.mag_calibrated), true);
  }

  // Streaming
  if (name == "$GO" && args == 0) {
    if (options_.faults.silent_after_go) silenced_ = true;
    // A repeated $GO leaves a running stream as it is.
    if (!streaming_) startStream();
    return;
  }
  if (name == "$STOP" && args == 0) {
    streaming_ = false;
    return;
  }

  // Settings
  if (name == "$SETODR" && args == 2) {
    const auto hs = integerField(f, 1), ls = integerField(f, 2);
    // Both dividers are checked before either is stored, so a refused command changes nothing.
    if (!hs || !ls || *hs < 1 || *hs > kBaseRateHz || *ls < 1 || *ls > kBaseRateHz) return reply("$ERR");
    s.hs_divider = int(*hs);
    s.ls_divider = int(*ls);
    // A stream that is already running is started afresh after the change; an idle one stays idle
    // until $GO.
    if (streaming_) startStream();
    return reply("$OK");
  }
  if (name == "$SETOUTCONF" && args == 2) {
    const auto speed = integerField(f, 1), mask = integerField(f, 2);
    // The mask must fit in kOutputTypeCount bits: six types would allow 0 to 63. Zero, no type at
    // all, is accepted.
    if (!speed || !mask || (*speed != 0 && *speed != 1) || *mask < 0 || *mask >= (1 << kOutputTypeCount))
      return reply("$ERR");
    s.high_speed = *speed == 1;
    s.output_mask = int(*mask);
    if (streaming_) startStream();
    return reply("$OUTCONF," + std::to_string(*speed) + "," + std::to_string(*mask));
  }
  struct Switch {
    const char* command;
    const char* reply;
    // A pointer to the member lets one loop serve all the switches; a further one needs only its
    // row in the table.
    bool SensorSettings::*flag;
  };
  static constexpr Switch kSwitches[] = {
      {"$SETMAGUSE", "$MAGUSE,", &SensorSettings::mag_use},
      {"$SETACCELUSE", "$ACCELUSE,", &SensorSettings::accel_use},
      {"$SETFILTERON", "$FILTERON,", &SensorSettings::filter_on},
      {"$SETRAWDATA", "$RAWDATA,", &SensorSettings::raw_data},
  };
  for (const Switch& sw : kSwitches) {
    if (name != sw.command) continue;
    // Only the name has been matched so far, so a missing, extra or non-0/1 argument is answered
    // with $ERR here.
    const auto on = switchArgument(f);
    if (!on) return reply("$ERR");
    s.*sw.flag = *on;
    return reply(std::string(sw.reply) + oneZero(*on));
  }
  if (name == "$SETACCELRANGE" && args == 1) {
    const auto g = integerField(f, 1);
    if (!g || !oneOf(*g, kAccelRanges)) return reply("$ERR");
    s.accel_range_g = int(*g);
    return reply("$ACCELRANGE," + std::to_string(*g));
  }
  if (name == "$SETGYRORANGE" && args == 1) {
    const auto dps = integerField(f, 1);
    if (!dps || !oneOf(*dps, kGyroRanges)) return reply("$ERR");
    s.gyro_range_dps = int(*dps);
    return reply("$GYRORANGE," + std::to_string(*dps));
  }
  if (name == "$SETACCELPARAMS" && args == 6) {
    // Values are gathered in a local array first, so a bad sixth one leaves all the stored
    // parameters as they were.
    std::array<double, 6> params{};
    for (std::size_t i = 0; i < params.size(); ++i) {
      const auto v = parseReal(f[i + 1]);
      if (!v || !std::isfinite(*v)) return reply("$ERR");
      params[i] = *v;
    }
    s.accel_params = params;
    return reply("$OK");
  }

  // Calibration
  if (name == "$SETCALIBCOEFF" && args == 0) {
    // Notes when the wait for the block began and drops bytes left from an earlier one. No reply
    // is sent at this point.
    block_started_ = now_;  // the raw block follows
    block_.clear();
    return;
  }
  if (name == "$GYCAL" && args == 0) {
    // The sensor measures its own gyroscope bias; no reply, the host asks
    // with $GETCALINFO. A turning device spoils the measurement.
    s.gyro_calibrated = !model_.motion().moving();
    // A device that moves loses an earlier calibrated flag too, but the previous bias estimate is
    // kept.
    if (s.gyro_calibrated) s.gyro_bias_estimate = SensorHardware::gyroBias();
    return;
  }
  if (name == "$SAVECAL" && args == 0) {
    // Copies the whole of the settings, rates, ranges and switches included, not just the
    // calibration.
    saved_ = settings_;
    return reply("$OK");
  }
  if (name == "$FACTORYRESET" && args == 0) {
    // Assigns from right to left, so both the active and the stored settings become the factory
    // ones, and earlier saved values are gone.
    saved_ = settings_ = factory_;
    streaming_ = false;
    return reply("$OK");
  }
  // Reached by unknown names and by known ones whose argument count did not match.
  reply("$ERR");
}

}  // namespace zirn::sim
