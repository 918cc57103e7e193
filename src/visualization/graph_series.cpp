/*
 * Ties each graph line to its live list, its frozen copy and its visibility flag through pointers
 * to members, so the rest of the code can loop over tables instead of naming fields. Pausing walks
 * a table and copies the live lists into the frozen ones; the value functions then read one or the
 * other according to the graph's paused flag. The measurement and attitude graphs have separate
 * flags and pause independently.
 */
#include "visualization/graph_series.h"

namespace zirn {

namespace series_colours {
inline constexpr Colour blue = 0xFF2196F3;
inline constexpr Colour yellow = 0xFFFDD835;
inline constexpr Colour purple = 0xFF9C27B0;
inline constexpr Colour orange = 0xFFFF9800;
inline constexpr Colour cyan = 0xFF00BCD4;
inline constexpr Colour pink = 0xFFE91E63;
inline constexpr Colour brown = 0xFF795548;
}  // namespace series_colours

const std::array<MeasurementSeries, 9>& measurementSeries() {
  using namespace series_colours;
  using colours::green;
  using colours::red;
  using L = LiveSamples;
  using V = ViewState;
  // The first colour differs in all nine rows, for lines that share one chart; the second repeats
  // blue, green and red for X, Y and Z within each sensor group. Keep the array size equal to the
  // number of rows: a row left out would hold null member pointers, which pauseMeasurementGraph()
  // would follow.
  static const std::array<MeasurementSeries, 9> table{{
      {"AccX", "Accel X", blue, blue, SensorGroup::accel, &L::accX_data_list, &V::accX_data_list_pause, &V::show_accel_x},
      {"AccY", "Accel Y", green, green, SensorGroup::accel, &L::accY_data_list, &V::accY_data_list_pause, &V::show_accel_y},
      {"AccZ", "Accel Z", red, red, SensorGroup::accel, &L::accZ_data_list, &V::accZ_data_list_pause, &V::show_accel_z},
      {"GyroX", "Gyro X", yellow, blue, SensorGroup::gyro, &L::gyroX_data_list, &V::gyroX_data_list_pause, &V::show_gyro_x},
      {"GyroY", "Gyro Y", purple, green, SensorGroup::gyro, &L::gyroY_data_list, &V::gyroY_data_list_pause, &V::show_gyro_y},
      {"GyroZ", "Gyro Z", orange, red, SensorGroup::gyro, &L::gyroZ_data_list, &V::gyroZ_data_list_pause, &V::show_gyro_z},
      {"MagX", "Mag X", cyan, blue, SensorGroup::mag, &L::magX_data_list, &V::magX_data_list_pause, &V::show_mag_x},
      {"MagY", "Mag Y", pink, green, SensorGroup::mag, &L::magY_data_list, &V::magY_data_list_pause, &V::show_mag_y},
      {"MagZ", "Mag Z", brown, red, SensorGroup::mag, &L::magZ_data_list, &V::magZ_data_list_pause, &V::show_mag_z},
  }};
  // The table is a function-local static, so the reference stays valid after the call and callers
  // may keep it.
  return table;
}

const std::array<AttitudeLine, 3>& attitudeLines() {
  using L = LiveSamples;
  using V = ViewState;
  // The live, frozen and shown pointers of a row must belong to the same angle, since pausing
  // copies from one to the other without any check.
  static const std::array<AttitudeLine, 3> table{{
      {"Roll", series_colours::blue, &L::roll_data_list, &V::roll_data_list_pause, &V::show_roll_axis},
      {"Pitch", colours::green, &L::pitch_data_list, &V::pitch_data_list_pause, &V::show_pitch_axis},
      {"Yaw", colours::red, &L::yaw_data_list, &V::yaw_data_list_pause, &V::show_yaw_axis},
  }};
  return table;
}

namespace {
// Replaces the content of out and reuses its capacity, so repeated calls with one buffer rarely
// allocate. out must not be the frozen vector itself, because assign() may not read from its own
// target.
void currentValues(const RollingList& live, const std::vector<double>& frozen, bool paused,
                   std::vector<double>& out) {
  if (paused) {
    out.assign(frozen.begin(), frozen.end());
    return;
  }
  // Resizing also drops values left over from a longer earlier result.
  out.resize(live.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = live[i];
}
}  // namespace

void measurementValues(const AppState& state, const MeasurementSeries& series, std::vector<double>& out) {
  // The row's member pointers are applied to samples and view here, so one helper serves every
  // series.
  currentValues(state.samples.*series.live, state.view.*series.frozen, state.view.measurement_graph_paused, out);
}

void attitudeValues(const AppState& state, const AttitudeLine& line, std::vector<double>& out) {
  currentValues(state.samples.*line.live, state.view.*line.frozen, state.view.attitude_graph_paused, out);
}

namespace {
// The button colours carry the state: a red Pause while paused, a green
// Resume while live.
void markPaused(bool paused, bool& flag, Colour& pause_colour, Colour& play_colour) {
  // The flag and both colours change together here, so the buttons cannot disagree with the state
  // they show.
  flag = paused;
  pause_colour = paused ? colours::red : ZIRN_color;
  play_colour = paused ? ZIRN_color : colours::green;
}
}  // namespace

void pauseMeasurementGraph(AppState& state) {
  // Copies all nine series whether shown or not, so one switched on during the pause shows the
  // same moment as the others. The flag is set after the copying, so the value functions don't
  // turn to the frozen lists before they are filled.
  for (const MeasurementSeries& s : measurementSeries()) state.view.*s.frozen = (state.samples.*s.live).toVector();
  markPaused(true, state.view.measurement_graph_paused, state.view.measurement_graph_pause_button_color,
             state.view.measurement_graph_play_button_color);
}

// The frozen copies stay in memory but are no longer read by measurementValues(); the next pause
// overwrites them.
void resumeMeasurementGraph(AppState& state) {
  markPaused(false, state.view.measurement_graph_paused, state.view.measurement_graph_pause_button_color,
             state.view.measurement_graph_play_button_color);
}

void pauseAttitudeGraph(AppState& state) {
  // As for the measurement graph, hidden lines are copied too and the flag follows the copies.
  for (const AttitudeLine& l : attitudeLines()) state.view.*l.frozen = (state.samples.*l.live).toVector();
  markPaused(true, state.view.attitude_graph_paused, state.view.attitude_graph_pause_button_color,
             state.view.attitude_graph_play_button_color);
}

// attitudeValues() goes back to the live lists at its next call, so values that arrived during the
// pause appear as far as those lists still hold them.
void resumeAttitudeGraph(AppState& state) {
  markPaused(false, state.view.attitude_graph_paused, state.view.attitude_graph_pause_button_color,
             state.view.attitude_graph_play_button_color);
}

}  // namespace zirn
