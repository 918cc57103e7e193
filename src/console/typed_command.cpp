/*
 * Interprets a typed console line in two stages, so that the decision can be made without side
 * effects. The first stage splits the line at commas, checks the commands it knows and returns the
 * state changes, the line to send and a warning, if there are any. The second applies that outcome
 * to AppState and the link. Each parser returns nullopt to refuse the whole line, while an empty
 * set of changes means the line is accepted and AppState stays as it is.
 */
#include "console/typed_command.h"

#include "connection/device_session.h"
#include "state/console_log.h"
#include "state/app_state.h"
#include "text/number_text.h"
#include "text/comma_split.h"

#include <cmath>
#include <vector>

namespace zirn {

namespace {

// $SETOUTCONF,<speed 0|1>,<output types 1..15>
std::optional<TypedStateChanges> setOutputConfiguration(const std::vector<std::string>& fields) {
  // Indexing is in range because the caller has already checked the field count.
  const auto speed = parseInteger(fields[1]);
  const auto types = parseInteger(fields[2]);
  if (!speed || !types || (*speed != 0 && *speed != 1) || *types < 1 || *types > 15) return std::nullopt;

  TypedStateChanges c;
  const StreamMode mode = *speed == 0 ? StreamMode::text : StreamMode::binary;
  c.stream_mode = c.stream_mode_setting = mode;
  c.speed_type_label = mode == StreamMode::text ? "Low Speed" : "High Speed";
  static const char* const kNames[] = {"IMU ", "ORI ", "ROT ", "QUAT "};
  std::array<bool, 4> flags{};
  std::string label;
  for (int bit = 0; bit < 4; ++bit) {
    // Bit 0 is IMU and bit 3 is QUAT: types 5 (binary 0101) sets flags 0 and 2 and gives the label
    // "IMU ROT ", trailing space included.
    flags[bit] = (*types >> bit) & 1;
    if (flags[bit]) label += kNames[bit];
  }
  c.output_type_flags = flags;
  c.output_types_label = label;
  return c;
}

// $SETODR,<high-speed field>,<low-speed field>; each field f asks for 1024 / f Hz.
std::optional<TypedStateChanges> setOutputDataRate(const std::vector<std::string>& fields, const DeviceSettings& settings) {
  const auto high = parseReal(fields[1]);
  const auto low = parseReal(fields[2]);
  if (!high || !low) return std::nullopt;
  const double high_rate = 1024.0 / *high;
  const double low_rate = 1024.0 / *low;
  // A field of 0 gives an infinite rate and refuses the line. Both fields must pass, even though
  // at most one of them is used below.
  if (!std::isfinite(high_rate) || !std::isfinite(low_rate)) return std::nullopt;

  TypedStateChanges c;
  double odr_selected = settings.odr_selected;
  if (settings.stream_mode != StreamMode::none) {
    // Text mode uses the low-speed field, the other mode the high-speed one. A field of 10 gives
    // 102.4, cut to 102 Hz; the divider is then 1024 / 102 = 10.04, cut to 10.
    const double rate = std::trunc(settings.stream_mode == StreamMode::text ? low_rate : high_rate);
    // Below 1 Hz or above 1024 Hz no whole divider gives the rate (it would
    // be infinite or 0): the line still goes to the sensor, which answers
    // for itself, but the settings shown are not made up from it.
    if (!(rate >= 1 && rate <= 1024)) return TypedStateChanges{};
    odr_selected = rate;
    c.odr_label = std::to_string(static_cast<long long>(rate)) + " Hz";
    c.odr_selected = rate;
    c.odr_divider = static_cast<long long>(1024.0 / rate);
  }
  // With no stream mode the typed rates are not used, and this repeats the rate already selected.
  c.odr = odr_selected;
  // + 0.0 turns the -0 of a window shorter than a second into 0.
  const double window_start = std::trunc(-(256.0 / odr_selected)) + 0.0;
  // The start is zero or negative, in whole seconds: at 102 Hz, -2.5 is cut to -2, and at 512 Hz,
  // -0.5 becomes 0.
  c.graph_timer_min = c.graph_timer_min_imu = window_start;
  c.attitude_graph_oldest = c.measurement_graph_oldest = 0.0;
  return c;
}

// $SETMAGUSE,<0|1>; other whole numbers pass without changing anything.
std::optional<TypedStateChanges> setMagnetometerUsage(const std::vector<std::string>& fields) {
  const auto use = parseInteger(fields[1]);
  if (!use) return std::nullopt;
  TypedStateChanges c;
  if (*use == 0 || *use == 1) {
    c.mag_usage = *use == 1;
    c.mag_usage_label = *use == 1 ? "True" : "False";
  }
  return c;
}

}  // namespace

TypedCommandOutcome interpretTypedCommand(const std::string& text, const DeviceSettings& settings, bool port_open) {
  // A default outcome has no changes, no line and no warning.
  if (!port_open) return {};

  const auto fields = splitAtCommas(text);
  // Read before the check for empty text, so this relies on splitAtCommas returning at least one
  // field even then.
  const std::string& word = fields[0];
  const auto count = fields.size();

  std::optional<TypedStateChanges> changes;
  // Kept apart from `changes` because the two failures differ: "$SETODR,1" has too few fields, is
  // not recognised and is sent as typed, while "$SETODR,0,1" is recognised and refused.
  bool recognised = true;
  if (word == "$SETOUTCONF" && count == 3)
    changes = setOutputConfiguration(fields);
  else if (word == "$SETODR" && count == 3)
    changes = setOutputDataRate(fields, settings);
  else if (word == "$SETMAGUSE" && count == 2)
    changes = setMagnetometerUsage(fields);
  else
    recognised = false;

  TypedCommandOutcome outcome;
  if (recognised) {
    if (!changes) return {};  // a bad value: the sensor never sees it
    outcome.changes = *changes;
  } else if (text.empty()) {
    return {};
  }
  // Sends the text as typed, not rebuilt from the parsed fields.
  outcome.line_to_send = text + "\r\n";
  if (text == "$GYCAL") outcome.warning = kGyroCalibrationFromConsoleWarning;
  return outcome;
}

void applyTypedStateChanges(const TypedStateChanges& c, AppState& state) {
  // Tests whether a value is present, not what it is, so a false, a 0 or an empty label is still
  // written.
  auto set = [](auto& field, const auto& value) {
    if (value) field = *value;
  };
  set(state.settings.stream_mode, c.stream_mode);
  set(state.settings.stream_mode_setting, c.stream_mode_setting);
  set(state.settings.speed_type_label, c.speed_type_label);
  if (c.output_type_flags) {
    for (std::size_t i = 0; i < c.output_type_flags->size(); ++i)
      state.settings.selected_output_data_types[i] = (*c.output_type_flags)[i];
  }
  set(state.settings.output_types_label, c.output_types_label);
  set(state.settings.odr_label, c.odr_label);
  set(state.settings.odr_selected, c.odr_selected);
  set(state.settings.odr_divider, c.odr_divider);
  set(state.settings.odr, c.odr);
  set(state.view.graph_timer_min, c.graph_timer_min);
  set(state.view.graph_timer_min_imu, c.graph_timer_min_imu);
  set(state.view.attitude_graph_oldest, c.attitude_graph_oldest);
  set(state.view.measurement_graph_oldest, c.measurement_graph_oldest);
  set(state.settings.mag_usage, c.mag_usage);
  set(state.settings.mag_usage_label, c.mag_usage_label);
}

void submitTypedCommand(DeviceSession& session, const std::string& text) {
  AppState& state = session.state;
  // The whole decision rests on the settings as they were before this line changed them.
  const TypedCommandOutcome outcome = interpretTypedCommand(text, state.settings, session.link.isOpen());
  applyTypedStateChanges(outcome.changes, state);
  if (outcome.line_to_send) session.link.send(*outcome.line_to_send);
  if (outcome.warning) logWarning(state.console, *outcome.warning);
}

}  // namespace zirn
