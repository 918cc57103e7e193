#include "visualization/graph_axes.h"

#include "state/app_state.h"

#include <algorithm>
#include <cmath>

namespace zirn {

namespace {
AxisSettings timeAxis(std::string title, double oldest, double newest) {
  return {std::move(title), oldest, newest, (newest - oldest) / 8};
}

AxisSettings symmetric(std::string title, double limit, double interval) {
  return {std::move(title), -limit, limit, interval};
}

bool oneChart(MeasurementForm form) { return form == MeasurementForm::one_chart; }
}  // namespace

AxisSettings measurementTimeAxis(const AppState& state, MeasurementForm form) {
  // The stacked charts share one window and leave their time axes untitled.
  return timeAxis(oneChart(form) ? "Time(s)" : "", state.graph_timer_min_imu,
                  state.measurement_graph_oldest);
}

AxisSettings accelAxis(double limit, MeasurementForm form) {
  return oneChart(form) ? symmetric("Accelerometer (g)", limit, limit / 4)
                        : symmetric("Accel(g)", limit, limit / 2);
}

AxisSettings gyroAxis(double limit, MeasurementForm form) {
  return oneChart(form) ? symmetric("Gyroscope (rad/s)", limit, limit / 4)
                        : symmetric("Gyro(rad/s)", limit, limit / 2);
}

AxisSettings magAxis(MeasurementForm form) {
  return oneChart(form) ? symmetric("Magnetometer (mG)", 1000, 250) : symmetric("Mag(mGs)", 1000, 500);
}

AxisSettings attitudeTimeAxis(const AppState& state) {
  return timeAxis("Time(s)", state.graph_timer_min, state.attitude_graph_oldest);
}

AxisSettings attitudeValueAxis(const AppState& state) {
  return {state.attitude_axis_title, state.graph_minimum_y, state.graph_maximum_y,
          state.attitude_graph_interval_y};
}

AxisSettings drawableAxis(AxisSettings axis) {
  if (!std::isfinite(axis.max)) axis.max = 0;
  if (!std::isfinite(axis.min) || axis.min >= axis.max) axis.min = axis.max - 1;
  if (!std::isfinite(axis.interval) || axis.interval <= 0) axis.interval = axis.max - axis.min;
  return axis;
}

double labelInterval(const AxisSettings& axis, double length_px, int labels_per_100px) {
  const double span = axis.max - axis.min;
  if (!(axis.interval > 0) || !(span > 0)) return axis.interval;
  const double allowed = std::max(2.0, std::floor(length_px / 100 * labels_per_100px));
  // A hair of slack so that 2.56 / 0.32 counts as 8 steps, not 8.000001.
  const double multiple = std::ceil(span / (axis.interval * (allowed - 1)) - 1e-9);
  return axis.interval * std::max(1.0, multiple);
}

int labelDecimals(double min, double interval) {
  const auto whole = [](double v) { return std::abs(v - std::round(v)) <= 1e-9 * std::max(1.0, std::abs(v)); };
  double scale = 1;
  for (int decimals = 0; decimals < 3; ++decimals, scale *= 10)
    if (whole(min * scale) && whole(interval * scale)) return decimals;
  return 3;
}

}  // namespace zirn
