/*
 * Follows a typed time limit from its text to the graph window it changes, and checks the angle
 * unit boxes as well. A text is first reduced to its digits and limited to T, the whole seconds
 * that 256 samples span at the given rate. The number is then applied as one edge of a TimeWindow,
 * whose edges are zero or negative seconds counted from now. The last time limit test runs both
 * stages on a view state, where the measurement and attitude graphs each keep their own window.
 */
#include "state/app_state.h"
#include "visualization/graph_axes.h"
#include "visualization/graph_points.h"
#include "visualization/graph_settings.h"

#include <gtest/gtest.h>

#include <limits>

namespace zirn {
namespace {

// One typed text at one rate, with the text expected from each edge's filter. The two differ only
// for a typed zero: the oldest edge turns it into 1, since a window from now to now would be
// empty, while the newest edge keeps 0.
struct FilterCase {
  double odr;
  const char* typed;
  const char* oldest;
  const char* newest;
};

TEST(TimeLimitFilters, KeepDigitsThenLimitToTheSamplesSpan) {
  // The digits are picked out before the range is applied, so "x-2.y" counts as 2 and the minus
  // sign has no effect. The thirty-digit text is far beyond a 64-bit integer and must still end at
  // T instead of overflowing. A text without digits stays empty and does not become 0.
  const FilterCase cases[] = {
      // 100 Hz: R = 2.56, T = 2.
      {100, "", "", ""},
      {100, "0", "1", "0"},
      {100, "1", "1", "1"},
      {100, "2", "2", "2"},
      {100, "3", "2", "2"},
      {100, "00", "1", "0"},
      {100, "123456789012345678901234567890", "2", "2"},
      // Pasted text keeps its digits in order, then the range filter limits them.
      {100, "a1b", "1", "1"},
      {100, "x-2.y", "2", "2"},
      {100, "12abc", "2", "2"},
      {100, "abc", "", ""},
      // 50 Hz: R = 5.12, T = 5.
      {50, "7", "5", "5"},
      {50, "5", "5", "5"},
      // Above 256 Hz: R < 1, T = 0.
      {1024, "1", "0", "0"},
      {1024, "9", "0", "0"},
      {1024, "0", "1", "0"},
      // No rate: nothing deeper than now.
      {0, "4", "0", "0"},
      {-10, "0", "1", "0"},
  };
  for (const FilterCase& c : cases) {
    // The rate and the quoted text go into the message because all rows fail on the same two
    // lines.
    EXPECT_EQ(filterTimeLimitText(c.typed, TimeEdge::oldest, c.odr), c.oldest) << c.odr << " '" << c.typed << "'";
    EXPECT_EQ(filterTimeLimitText(c.typed, TimeEdge::newest, c.odr), c.newest) << c.odr << " '" << c.typed << "'";
  }
  EXPECT_EQ(filterOldestSeconds("3", 100), "2");
  EXPECT_EQ(filterNewestSeconds("0", 100), "0");
  // Spaces and line feeds are dropped like letters, so a pasted text may span lines.
  EXPECT_EQ(digitsOnly("4a5 6\n"), "456");
}

TEST(SamplesSpan, IsTheTime256SamplesTake) {
  // 256 samples / 100 Hz = 2.56 s. The whole span rounds down, so 5.12 s gives 5 and 0.25 s gives
  // 0.
  EXPECT_DOUBLE_EQ(samplesSpan(100), 2.56);
  EXPECT_EQ(wholeSamplesSpan(100), 2.0);
  EXPECT_EQ(wholeSamplesSpan(50), 5.0);
  EXPECT_EQ(wholeSamplesSpan(1024), 0.0);
  // A rate of zero or NaN gives a span of 0, so no infinity or NaN reaches the limits derived from
  // it.
  EXPECT_EQ(samplesSpan(0), 0.0);
  EXPECT_EQ(samplesSpan(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// One edit of a window. The seconds are an age as typed, so they are positive, while the window
// edges hold the same times negated: 2 becomes -2.
struct ApplyCase {
  const char* what;
  double odr;
  TimeWindow before;
  TimeEdge edge;
  double seconds;
  TimeWindow after;
};

TEST(TimeLimitApply, KeepsTheWindowInThePastAndNeverEmptyOrReversed) {
  // An edge that would come too close to the other one is set a full second from it: oldest 1 with
  // newest -1 goes to -2, and newest 2 with oldest -2 goes to -1. The newest edge never passes 0,
  // which is why a window of 0.25 s keeps its width. An oldest edge deeper than the samples is
  // limited first, so 9 at 100 Hz gives -2.
  const ApplyCase cases[] = {
      {"oldest 2 at 100 Hz", 100, {-2.56, 0}, TimeEdge::oldest, 2, {-2, 0}},
      {"then newest 1", 100, {-2, 0}, TimeEdge::newest, 1, {-2, -1}},
      {"oldest 1 with newest 0", 100, {-2.56, 0}, TimeEdge::oldest, 1, {-1, 0}},
      {"then newest 0", 100, {-1, 0}, TimeEdge::newest, 0, {-1, 0}},
      {"oldest 1 with newest -1", 100, {-2, -1}, TimeEdge::oldest, 1, {-2, -1}},
      {"newest 2 with oldest -2", 100, {-2, 0}, TimeEdge::newest, 2, {-2, -1}},
      {"oldest 5 at 50 Hz", 50, {-5.12, 0}, TimeEdge::oldest, 5, {-5, 0}},
      {"oldest deeper than the samples", 100, {-2.56, 0}, TimeEdge::oldest, 9, {-2, 0}},
      {"oldest 0 above 256 Hz", 1024, {-0.25, 0}, TimeEdge::oldest, 0, {-1, 0}},
      // T = 0 would put the oldest edge at 0 and empty the window.
      {"oldest 1 above 256 Hz", 1024, {-0.25, 0}, TimeEdge::oldest, 1, {-1, 0}},
      {"oldest 1 above 256 Hz, newest -3", 1024, {-4, -3}, TimeEdge::oldest, 1, {-4, -3}},
      // Newest 0 with the oldest edge 0.25 s back would reach 0.75 s ahead:
      // the window stays the quarter second the samples span.
      {"newest 0 above 256 Hz", 1024, {-0.25, 0}, TimeEdge::newest, 0, {-0.25, 0}},
      {"newest 1 above 256 Hz", 1024, {-0.25, 0}, TimeEdge::newest, 1, {-0.25, 0}},
      {"newest with the oldest edge at 0", 1024, {0, 0}, TimeEdge::newest, 0, {-1, 0}},
      {"oldest without a rate", 0, {-5, 0}, TimeEdge::oldest, 3, {-1, 0}},
  };
  for (const ApplyCase& c : cases) {
    // Only the oldest edge needs the rate, because the samples' span bounds how far back it may
    // go. The newest edge is bounded by the oldest edge already in the window.
    const TimeWindow after = c.edge == TimeEdge::oldest ? applyOldest(c.before, c.seconds, c.odr)
                                                        : applyNewest(c.before, c.seconds);
    EXPECT_DOUBLE_EQ(after.oldest, c.after.oldest) << c.what;
    EXPECT_DOUBLE_EQ(after.newest, c.after.newest) << c.what;
  }
}

TEST(TimeLimitApply, AppliesFieldTextsToTheirOwnGraphAndIgnoresEmptyOnes) {
  AppState state;
  state.settings.odr = 100;
  // Both graphs start from the same edge, so a limit written to the wrong graph shows up in the
  // checks below.
  state.view.graph_timer_min = state.view.graph_timer_min_imu = -2.56;

  // An empty field reports false and leaves the window as it was, so clearing the text does not
  // move the graph.
  EXPECT_FALSE(applyTimeLimitText(state.view, state.settings.odr, GraphWindow::measurement, TimeEdge::oldest, ""));
  EXPECT_EQ(timeWindow(state.view, GraphWindow::measurement), (TimeWindow{-2.56, 0}));

  EXPECT_TRUE(applyTimeLimitText(state.view, state.settings.odr, GraphWindow::measurement, TimeEdge::oldest, "2"));
  EXPECT_TRUE(applyTimeLimitText(state.view, state.settings.odr, GraphWindow::measurement, TimeEdge::newest, "1"));
  EXPECT_EQ(state.view.graph_timer_min_imu, -2.0);
  EXPECT_EQ(state.view.measurement_graph_oldest, -1.0);
  // The window now runs from -2 to -1, and its one second is divided into eight intervals of 0.125
  // s.
  EXPECT_DOUBLE_EQ(measurementTimeAxis(state.view, MeasurementForm::one_chart).interval, 0.125);
  EXPECT_EQ(timeWindow(state.view, GraphWindow::attitude), (TimeWindow{-2.56, 0}));

  // An edge at -2 would leave only 0.56 s after -2.56, so the newest edge stops one second after
  // the oldest: -2.56 + 1 = -1.56.
  EXPECT_TRUE(applyTimeLimitText(state.view, state.settings.odr, GraphWindow::attitude, TimeEdge::newest, "2"));
  EXPECT_EQ(timeWindow(state.view, GraphWindow::attitude), (TimeWindow{-2.56, -1.56}));
}

TEST(AngleUnit, EachBoxSetsTheSixUnitFields) {
  AppState state;
  struct Expected {
    bool degree, radian;
    const char* title;
    double max, min, interval;
  };
  // Both units divide the axis into twelve intervals: 360 / 30, and 2π / (π / 6). Degrees are also
  // the state before any choice.
  const Expected degree{true, false, "Degree(°)", 180.0, -180.0, 30.0};
  const Expected radian{false, true, "Radian(rad)", 3.141592653589793, -3.141592653589793, 0.5235987755982988};
  // The lambda holds the state by reference, so each call checks the fields as they are at that
  // moment.
  const auto check = [&](const Expected& e, const char* when) {
    EXPECT_EQ(state.view.attitude_unit_degree, e.degree) << when;
    EXPECT_EQ(state.view.attitude_unit_radian, e.radian) << when;
    EXPECT_EQ(state.view.attitude_axis_title, e.title) << when;
    EXPECT_EQ(state.view.graph_maximum_y, e.max) << when;
    EXPECT_EQ(state.view.graph_minimum_y, e.min) << when;
    EXPECT_EQ(state.view.attitude_graph_interval_y, e.interval) << when;
  };
  check(degree, "start-up");
  chooseRadian(state.view);
  check(radian, "radian");
  // Choosing the unit that is already set must not switch back to the other one.
  chooseRadian(state.view);
  check(radian, "radian again");
  chooseDegree(state.view);
  check(degree, "degree");
}

}  // namespace
}  // namespace zirn
