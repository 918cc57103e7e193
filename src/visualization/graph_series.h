#pragma once
// The series each graph can draw, with the fields behind them, and the
// Pause / Resume actions that switch the graphs onto frozen copies.

#include "state/app_state.h"
#include "visualization/graph_axes.h"

#include <array>

namespace zirn {

struct MeasurementSeries {
  const char* name;           // legend text in the one-chart form
  const char* discrete_name;  // legend text in the three-chart form
  Colour colour;
  Colour discrete_colour;
  SensorGroup group;
  RollingList LiveSamples::*live;
  std::vector<double> ViewState::*frozen;
  bool ViewState::*shown;
};

struct AttitudeLine {
  const char* name;
  Colour colour;
  RollingList LiveSamples::*live;
  std::vector<double> ViewState::*frozen;
  bool ViewState::*shown;
};

// Legend order: accelerometer X, Y, Z, gyroscope X, Y, Z, magnetometer X, Y, Z.
const std::array<MeasurementSeries, 9>& measurementSeries();
// Roll, Pitch, Yaw.
const std::array<AttitudeLine, 3>& attitudeLines();

// The values a series plots now: the frozen copy while its graph is paused,
// the live list otherwise. Written into `out` so a caller can keep one buffer.
void measurementValues(const AppState& state, const MeasurementSeries& series, std::vector<double>& out);
void attitudeValues(const AppState& state, const AttitudeLine& line, std::vector<double>& out);

// Pause takes fresh copies every time, also when already paused.
void pauseMeasurementGraph(AppState& state);
void resumeMeasurementGraph(AppState& state);
void pauseAttitudeGraph(AppState& state);
void resumeAttitudeGraph(AppState& state);

}  // namespace zirn
