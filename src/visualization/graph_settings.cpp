#include "visualization/graph_settings.h"

#include "state/rolling_list.h"
#include "state/view_state.h"
#include "text/number_text.h"
#include "visualization/graph_points.h"

#include <algorithm>
#include <cmath>

namespace zirn {

double samplesSpan(double odr) {
  if (!(odr > 0)) return 0;
  return static_cast<double>(RollingList::kCapacity) / odr;
}

double wholeSamplesSpan(double odr) { return std::trunc(samplesSpan(odr)); }

std::string digitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

namespace {
// Field texts are digits only, also runs too long for an integer.
double fieldNumber(const std::string& digits) { return decimalValue(digits); }

std::string wholeText(double whole) {
  return fixedText(whole, 0);
}

std::string rangeFiltered(std::string_view text, double odr, const char* below_one) {
  const std::string edited(text);
  if (edited.empty()) return edited;
  const double n = fieldNumber(edited);
  if (n < 1) return below_one;
  if (n > samplesSpan(odr)) return wholeText(wholeSamplesSpan(odr));
  return edited;
}

struct WindowFields {
  double ViewState::*oldest;
  double ViewState::*newest;
};

WindowFields fieldsOf(GraphWindow graph) {
  if (graph == GraphWindow::attitude) return {&ViewState::graph_timer_min, &ViewState::attitude_graph_oldest};
  return {&ViewState::graph_timer_min_imu, &ViewState::measurement_graph_oldest};
}
}  // namespace

std::string filterOldestSeconds(std::string_view text, double odr) {
  return rangeFiltered(text, odr, "1");
}

std::string filterNewestSeconds(std::string_view text, double odr) {
  return rangeFiltered(text, odr, "0");
}

std::string filterTimeLimitText(std::string_view text, TimeEdge edge, double odr) {
  const std::string digits = digitsOnly(text);
  return edge == TimeEdge::oldest ? filterOldestSeconds(digits, odr)
                                  : filterNewestSeconds(digits, odr);
}

TimeWindow applyOldest(TimeWindow window, double seconds, double odr) {
  const double deepest = -wholeSamplesSpan(odr);
  // Not deeper than the samples reach, and at least 1 s before the newest
  // edge, which wins when the samples span less than that.
  window.oldest = std::min(std::max(-seconds, deepest), window.newest - 1);
  return window;
}

TimeWindow applyNewest(TimeWindow window, double seconds) {
  // The oldest edge may lie less than 1 s back (a rate above 256 Hz, where
  // the samples span less): then the window stays as narrow as it was rather
  // than reaching into the future.
  window.newest = std::min(std::max(-seconds, window.oldest + 1), 0.0);
  if (window.oldest >= window.newest) window.oldest = window.newest - 1;
  return window;
}

TimeWindow timeWindow(const ViewState& view, GraphWindow graph) {
  const WindowFields f = fieldsOf(graph);
  return {view.*f.oldest, view.*f.newest};
}

bool applyTimeLimitText(ViewState& view, double rate_hz, GraphWindow graph, TimeEdge edge, std::string_view text) {
  const std::string digits = digitsOnly(text);
  if (digits.empty()) return false;
  const double seconds = fieldNumber(digits);
  const TimeWindow now = timeWindow(view, graph);
  const TimeWindow applied =
      edge == TimeEdge::oldest ? applyOldest(now, seconds, rate_hz) : applyNewest(now, seconds);
  const WindowFields f = fieldsOf(graph);
  view.*f.oldest = applied.oldest;
  view.*f.newest = applied.newest;
  return true;
}

void chooseDegree(ViewState& view) {
  view.attitude_unit_degree = true;
  view.attitude_unit_radian = false;
  view.attitude_axis_title = "Degree(°)";
  view.graph_maximum_y = 180.0;
  view.graph_minimum_y = -180.0;
  view.attitude_graph_interval_y = 30.0;
}

void chooseRadian(ViewState& view) {
  view.attitude_unit_degree = false;
  view.attitude_unit_radian = true;
  view.attitude_axis_title = "Radian(rad)";
  view.graph_maximum_y = kPi;
  view.graph_minimum_y = -kPi;
  view.attitude_graph_interval_y = kPi / 6;
}

}  // namespace zirn
