#pragma once
// What each chart axis shows, computed from the graph fields. The charts set
// an axis only when these values change.

#include <string>
#include <vector>

namespace zirn {

struct ViewState;

struct AxisSettings {
  std::string title;  // UTF-8
  double min = 0;
  double max = 0;
  double interval = 0;  // between labels
  friend bool operator==(const AxisSettings&, const AxisSettings&) = default;
};

// One chart with three value axes, or three stacked charts.
enum class MeasurementForm { one_chart, three_charts };
enum class SensorGroup { accel, gyro, mag };

AxisSettings measurementTimeAxis(const ViewState& view, MeasurementForm form);
AxisSettings accelAxis(double accel_graph_limit, MeasurementForm form);
AxisSettings gyroAxis(double gyro_graph_limit, MeasurementForm form);
AxisSettings magAxis(MeasurementForm form);
AxisSettings measurementValueAxis(const ViewState& view, SensorGroup group, MeasurementForm form);
AxisSettings attitudeTimeAxis(const ViewState& view);
AxisSettings attitudeValueAxis(const ViewState& view);

// An axis the chart can draw: finite, its minimum below its maximum, and a
// positive interval. An odr or a range limit of 0 would give none of these.
AxisSettings drawableAxis(AxisSettings axis);

// The label interval actually used on an axis `length_px` long whose labels
// each take `label_extent_px` along it: the stated interval while the labels
// fit side by side, otherwise the smallest whole multiple of it that keeps
// them apart (at least both ends).
double labelInterval(const AxisSettings& axis, double length_px, double label_extent_px);

struct AxisLabel {
  double value;
  std::string text;
  friend bool operator==(const AxisLabel&, const AxisLabel&) = default;
};

// The labels min, min + interval, … up to max: each value computed afresh,
// not summed, so the last one lands on max; texts with up to 3 decimals and
// no trailing zeros, and never "-0".
std::vector<AxisLabel> axisLabels(const AxisSettings& axis, double interval);

}  // namespace zirn
