#pragma once
// The time window editors' input filters and apply rules, and the attitude
// graph's angle unit choice. The user types seconds into the past as a
// positive whole number; the window edge becomes its negative.

#include <string>
#include <string_view>

namespace zirn {

struct ViewState;

// The seconds 256 samples span at `odr` (R), and that cut to a whole number
// towards zero (T). Both are 0 while odr is not a positive number, so the
// fields then take nothing deeper than now.
double samplesSpan(double odr);
double wholeSamplesSpan(double odr);

// Keeps only the digits 0-9, in order.
std::string digitsOnly(std::string_view text);

// Range filters, run on every edit with the edited text; the result is the
// whole new field content.
std::string filterOldestSeconds(std::string_view text, double odr);
std::string filterNewestSeconds(std::string_view text, double odr);

enum class TimeEdge { oldest, newest };
// Every filter of one field, in order.
std::string filterTimeLimitText(std::string_view text, TimeEdge edge, double odr);

struct TimeWindow {
  double oldest;  // axis minimum, seconds
  double newest;  // axis maximum, seconds
  friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

// The window after applying N seconds to one edge. Both keep the newest edge
// at 0 or below and the window neither empty nor reversed; applying an edge
// makes it at least 1 s wide, except that above 256 Hz, where the samples
// span less than a second, applying Newest keeps a narrower window as it is.
TimeWindow applyOldest(TimeWindow window, double seconds, double odr);
TimeWindow applyNewest(TimeWindow window, double seconds);

enum class GraphWindow { attitude, measurement };
TimeWindow timeWindow(const ViewState& view, GraphWindow graph);
// Applies a field's text to its graph's window (Enter, or Tab while the field
// has the focus). Returns false, changing nothing, for an empty text.
bool applyTimeLimitText(ViewState& view, double rate_hz, GraphWindow graph, TimeEdge edge, std::string_view text);

// The angle unit boxes act as a pair of exclusive options.
void chooseDegree(ViewState& view);
void chooseRadian(ViewState& view);

}  // namespace zirn
