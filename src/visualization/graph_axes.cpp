/*
 * Derives axis titles, ranges and intervals from the view fields and works out which labels fit.
 * The measurement and attitude functions give the stated settings, which may be unusable;
 * drawableAxis() repairs them, labelInterval() widens the spacing to suit the pixels, and
 * axisLabels() takes that spacing to produce values and texts. Nothing is stored between calls.
 */
#include "visualization/graph_axes.h"

#include "state/view_state.h"
#include "text/number_text.h"

#include <algorithm>
#include <cmath>

namespace zirn {

namespace {
AxisSettings timeAxis(std::string title, double oldest, double newest) {
  // Eight equal steps: a window from -8 to 0 gets an interval of 1 and nine labels.
  return {std::move(title), oldest, newest, (newest - oldest) / 8};
}

AxisSettings symmetric(std::string title, double limit, double interval) {
  return {std::move(title), -limit, limit, interval};
}

bool oneChart(MeasurementForm form) { return form == MeasurementForm::one_chart; }
}  // namespace

// Despite its name, measurement_graph_oldest supplies the newest edge, the axis maximum;
// graph_timer_min_imu is the oldest.
AxisSettings measurementTimeAxis(const ViewState& view, MeasurementForm form) {
  // The stacked charts share one window and leave their time axes untitled.
  return timeAxis(oneChart(form) ? "Time(s)" : "", view.graph_timer_min_imu,
                  view.measurement_graph_oldest);
}

AxisSettings accelAxis(double limit, MeasurementForm form) {
  // A limit of 2 gives steps of 0.5 and nine labels in the single chart, but steps of 1 and five
  // labels in a stacked one.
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

AxisSettings measurementValueAxis(const ViewState& view, SensorGroup group, MeasurementForm form) {
  switch (group) {
    case SensorGroup::accel:
      return accelAxis(view.accel_graph_limit, form);
    case SensorGroup::gyro:
      return gyroAxis(view.gyro_graph_limit, form);
    case SensorGroup::mag:
      break;
  }
  return magAxis(form);
}

AxisSettings attitudeTimeAxis(const ViewState& view) {
  // Here too the field named oldest is the newest edge.
  return timeAxis("Time(s)", view.graph_timer_min, view.attitude_graph_oldest);
}

AxisSettings attitudeValueAxis(const ViewState& view) {
  return {view.attitude_axis_title, view.graph_minimum_y, view.graph_maximum_y,
          view.attitude_graph_interval_y};
}

AxisSettings drawableAxis(AxisSettings axis) {
  // The order matters: the minimum is repaired from the maximum, and the interval from both. An
  // axis from minus infinity to 0 with an infinite interval becomes -1 to 0 with interval 1.
  if (!std::isfinite(axis.max)) axis.max = 0;
  if (!std::isfinite(axis.min) || axis.min >= axis.max) axis.min = axis.max - 1;
  if (!std::isfinite(axis.interval) || axis.interval <= 0) axis.interval = axis.max - axis.min;
  return axis;
}

double labelInterval(const AxisSettings& axis, double length_px, double label_extent_px) {
  const double span = axis.max - axis.min;
  // Written as negations so that NaN is caught too; the interval then comes back unchanged.
  if (!(axis.interval > 0) || !(span > 0) || !(length_px > 0)) return axis.interval;
  const double step_px = axis.interval / span * length_px;
  // A hair of slack so that labels that just touch count as fitting.
  const double multiple = std::ceil(label_extent_px / step_px - 1e-9);
  // Never so sparse that the maximum loses its label to the minimum's.
  const double widest = std::ceil(span / axis.interval - 1e-9);
  // On a 200 px axis from -2 to 2 with interval 0.5, a step is 25 px. Labels of 40 px need
  // ceil(1.6) = 2 steps, so the result is 1. Labels of 300 px would need 12, but are held to 8,
  // leaving just -2 and 2. The inner max keeps the clamp bounds in order when the interval dwarfs
  // the span.
  return axis.interval * std::clamp(multiple, 1.0, std::max(1.0, widest));
}

namespace {
constexpr long long kMaxLabels = 1000;  // a bound for absurd settings
}  // namespace

std::vector<AxisLabel> axisLabels(const AxisSettings& axis, double interval) {
  std::vector<AxisLabel> labels;
  const double span = axis.max - axis.min;
  // A span of zero passes and yields a single label; a NaN span or interval yields none.
  if (!(interval > 0) || !(span >= 0)) return labels;
  const double slack = span * 1e-9;
  for (long long k = 0; k <= kMaxLabels; ++k) {
    double value = axis.min + static_cast<double>(k) * interval;
    // Rounding can push the last value just past the maximum: 3 * 0.1 exceeds 0.3 slightly. The
    // slack keeps that label and the next line pulls it back onto the maximum.
    if (value > axis.max + slack) break;
    if (value > axis.max) value = axis.max;
    std::string text = fixedText(value, 3);
    // "0.500" becomes "0.5" and "2.000" becomes "2.", which then loses its point. The decimals
    // shield the zeros of whole numbers such as "100.000".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    // A tiny negative value such as -0.0001 rounds to "-0.000" and is trimmed to "-0".
    if (text == "-0") text = "0";
    labels.push_back({value, text});
  }
  return labels;
}

}  // namespace zirn
