/*
 * Checks the path from stored samples to a drawn chart: values become points in seconds before
 * now, axes get titles, ranges and intervals, labels are thinned and formatted, and crowded lines
 * are reduced to the extremes of each pixel column. Samples come without times; a point's time is
 * worked out from its position in the list and the rate passed in, so the newest point lies one
 * period before 0. counting and texts are helpers that make expected values easy to state.
 */
#include "state/app_state.h"
#include "visualization/graph_axes.h"
#include "visualization/graph_points.h"
#include "visualization/graph_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zirn {
namespace {

// Sample i has the value i * 0.5, so a y value tells which sample it came from: 22.0 is sample 44.
RollingList counting(int n) {
  RollingList list;
  for (int i = 0; i < n; ++i) list.append(i * 0.5);
  return list;
}

TEST(PointList, AFullListAt100HzReachesFromMinus2_56ToMinus0_01) {
  const std::vector<ChartData> points = pointList(counting(300), 100.0);
  ASSERT_EQ(points.size(), 256u);
  // Of 300 values 256 are kept. Point i lies at (i - 256) / 100 seconds, which gives -2.56 for the
  // first, -1.28 for index 128 and -0.01 for the last.
  EXPECT_DOUBLE_EQ(points.front().x, -2.56);
  EXPECT_DOUBLE_EQ(points[128].x, -1.28);
  EXPECT_DOUBLE_EQ(points.back().x, -0.01);
  // The oldest kept value is sample 44 of 300, the newest sample 299.
  EXPECT_EQ(points.front().y, 22.0);
  EXPECT_EQ(points.back().y, 149.5);
}

TEST(PointList, ThreeValuesAt50HzLieOnePeriodApartEndingOnePeriodAgo) {
  const std::vector<double> values{7.0, -8.0, 9.0};
  const std::vector<ChartData> points = pointList(values, 50.0);
  const std::vector<ChartData> expected{{-0.06, 7.0}, {-0.04, -8.0}, {-0.02, 9.0}};
  ASSERT_EQ(points.size(), expected.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].x, expected[i].x) << i;
    EXPECT_EQ(points[i].y, expected[i].y) << i;
  }
}

TEST(PointList, GivesNoPointsForAnEmptyListOrARateThatIsNotPositive) {
  EXPECT_TRUE(pointList(RollingList{}, 100.0).empty());
  // NaN answers false to every ordering comparison, so a check for odr <= 0 would let it through;
  // a check for odr > 0 refuses it.
  for (double odr : {0.0, -0.0, -51.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_TRUE(pointList(counting(10), odr).empty()) << odr;
}

TEST(PointList, ARateChangeMovesEveryPoint) {
  // The same two values at two rates: the first lies at -2 / 100 or -2 / 10, so old points shift
  // as well.
  const std::vector<double> frozen{1.0, 2.0};
  EXPECT_DOUBLE_EQ(pointList(frozen, 100.0).front().x, -0.02);
  EXPECT_DOUBLE_EQ(pointList(frozen, 10.0).front().x, -0.2);
}

TEST(AttitudePoints, RadiansAreDegreesOver180TimesPi) {
  const std::vector<double> roll{90.0, 200.0, -45.0};
  const std::vector<ChartData> degrees = attitudePointList(roll, 100.0, true);
  const std::vector<ChartData> radians = attitudePointList(roll, 100.0, false);
  ASSERT_EQ(radians.size(), 3u);
  EXPECT_EQ(degrees[0].y, 90.0);
  EXPECT_EQ(degrees[1].y, 200.0);  // not brought into range
  EXPECT_EQ(radians[0].y, 1.5707963267948966);
  // Compared exactly, so dividing by 180 before multiplying by pi matters: another order can round
  // to a neighbouring double.
  EXPECT_EQ(radians[2].y, -45.0 / 180 * 3.141592653589793);
  EXPECT_EQ(radians[1].x, degrees[1].x);
  EXPECT_EQ(plottedAngle(180.0, false), kPi);
}

struct AxisCase {
  const char* what;
  AxisSettings actual;
  AxisSettings expected;
};

TEST(AxisSettings, MatchTheFieldsOfEachChart) {
  AppState connected_100hz;
  connected_100hz.view.graph_timer_min_imu = -2.56;
  connected_100hz.view.graph_timer_min = -2.56;
  AppState narrowed;
  // The measurement axis starts at graph_timer_min_imu and ends at measurement_graph_oldest, which
  // makes this one run from -2 to -1.
  narrowed.view.graph_timer_min_imu = -2.0;
  narrowed.view.measurement_graph_oldest = -1.0;
  const AppState start_up;

  // The range is cut into eight parts for a lone chart or a time axis and into four for the value
  // axis of a stacked one: 32 / 8 = 4 against 32 / 4 = 8 for accel 16. Only the attitude value
  // axis has twelve, 360 / 30.
  const AxisCase cases[] = {
      {"accel 16, one chart", accelAxis(16, MeasurementForm::one_chart), {"Accelerometer (g)", -16, 16, 4}},
      {"accel 16, three charts", accelAxis(16, MeasurementForm::three_charts), {"Accel(g)", -16, 16, 8}},
      {"gyro 2000, one chart", gyroAxis(2000, MeasurementForm::one_chart), {"Gyroscope (rad/s)", -2000, 2000, 500}},
      {"gyro 2000, three charts", gyroAxis(2000, MeasurementForm::three_charts), {"Gyro(rad/s)", -2000, 2000, 1000}},
      {"mag, one chart", magAxis(MeasurementForm::one_chart), {"Magnetometer (mG)", -1000, 1000, 250}},
      {"mag, three charts", magAxis(MeasurementForm::three_charts), {"Mag(mGs)", -1000, 1000, 500}},
      {"time at start-up", measurementTimeAxis(start_up.view, MeasurementForm::one_chart), {"Time(s)", -5, 0, 0.625}},
      {"time, stacked charts", measurementTimeAxis(start_up.view, MeasurementForm::three_charts), {"", -5, 0, 0.625}},
      {"time, 100 Hz connect", measurementTimeAxis(connected_100hz.view, MeasurementForm::one_chart),
       {"Time(s)", -2.56, 0, 0.32}},
      {"time, -2 ... -1", measurementTimeAxis(narrowed.view, MeasurementForm::one_chart), {"Time(s)", -2, -1, 0.125}},
      {"attitude time, 100 Hz connect", attitudeTimeAxis(connected_100hz.view), {"Time(s)", -2.56, 0, 0.32}},
      {"attitude value, degrees", attitudeValueAxis(start_up.view), {"Degree(°)", -180, 180, 30}},
  };
  for (const AxisCase& c : cases) {
    EXPECT_EQ(c.actual.title, c.expected.title) << c.what;
    EXPECT_DOUBLE_EQ(c.actual.min, c.expected.min) << c.what;
    EXPECT_DOUBLE_EQ(c.actual.max, c.expected.max) << c.what;
    EXPECT_DOUBLE_EQ(c.actual.interval, c.expected.interval) << c.what;
  }
}

TEST(AxisSettings, UndrawableRangesBecomeASecondEndingAtTheMaximum) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The maximum is kept if it is usable and the minimum becomes one less: 0 to -1 turns into -2 to
  // -1. A maximum that is not a number becomes 0.
  const AxisCase cases[] = {
      {"drawable stays", drawableAxis({"t", -2.56, 0, 0.32}), {"t", -2.56, 0, 0.32}},
      {"limit 0", drawableAxis(accelAxis(0, MeasurementForm::one_chart)), {"Accelerometer (g)", -1, 0, 1}},
      {"odr 0 at connect", drawableAxis({"t", -inf, 0, inf}), {"t", -1, 0, 1}},
      {"reversed", drawableAxis({"t", 0, -1, -0.125}), {"t", -2, -1, 1}},
      {"not a number", drawableAxis({"t", nan, nan, nan}), {"t", -1, 0, 1}},
  };
  for (const AxisCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

struct IntervalCase {
  AxisSettings axis;
  double length_px;
  double label_px;  // room one label takes along the axis
  double interval;
};

TEST(AxisLabels, IntervalGrowsByWholeStepsOnlyWhenLabelsWouldOverlap) {
  // Labels lie length_px * interval / (max - min) apart. At 300 px that is 300 / 8 = 37.5, less
  // than 45, so the interval doubles to 0.64 and gives 75; at 100 px it takes four steps to reach
  // 50. A length of 0 leaves the interval as it is.
  const IntervalCase cases[] = {
      {{"", -2.56, 0, 0.32}, 500, 45, 0.32},      // 62.5 px apart
      {{"", -2.56, 0, 0.32}, 360, 45, 0.32},      // exactly touching
      {{"", -2.56, 0, 0.32}, 300, 45, 0.64},      // 37.5 px apart: every second
      {{"", -2.56, 0, 0.32}, 100, 45, 1.28},      // every fourth
      {{"", -180, 180, 30}, 400, 16, 30},         // 13 labels, 33 px apart
      {{"", -180, 180, 30}, 150, 16, 60},         // 12.5 px apart
      {{"", -1000, 1000, 500}, 60, 16, 1000},     // a squeezed stacked chart
      {{"", -1000, 1000, 500}, 70, 16, 500},      // 17.5 px apart: all five
      {{"", -1000, 1000, 250}, 10, 16, 2000},     // a tiny axis keeps both ends
      {{"", -0.25, 0, 0.03125}, 0, 45, 0.03125},  // not laid out yet
  };
  for (const IntervalCase& c : cases)
    EXPECT_DOUBLE_EQ(labelInterval(c.axis, c.length_px, c.label_px), c.interval)
        << c.axis.min << " " << c.length_px;
}

std::vector<std::string> texts(const std::vector<AxisLabel>& labels) {
  std::vector<std::string> out;
  for (const AxisLabel& l : labels) out.push_back(l.text);
  return out;
}

TEST(AxisLabels, RunFromMinimumToMaximumWithUpToThreeDecimals) {
  using Texts = std::vector<std::string>;
  struct Case {
    AxisSettings axis;
    double interval;
    Texts expected;
  };
  // Trailing zeros are dropped and a half in the last place goes to the even digit, as printf
  // rounds exact binary halves: -0.1875 gives -0.188 and -0.0625 gives -0.062. An interval of 0
  // gives no labels.
  const Case cases[] = {
      {{"", -2.56, 0, 0.32}, 0.32, {"-2.56", "-2.24", "-1.92", "-1.6", "-1.28", "-0.96", "-0.64", "-0.32", "0"}},
      {{"", -2, -1, 0.125}, 0.125, {"-2", "-1.875", "-1.75", "-1.625", "-1.5", "-1.375", "-1.25", "-1.125", "-1"}},
      {{"", -180, 180, 30}, 60, {"-180", "-120", "-60", "0", "60", "120", "180"}},
      {{"", -kPi, kPi, kPi / 6},
       kPi / 6,
       {"-3.142", "-2.618", "-2.094", "-1.571", "-1.047", "-0.524", "0", "0.524", "1.047", "1.571", "2.094", "2.618",
        "3.142"}},
      {{"", -5, 0, 0.625}, 1.25, {"-5", "-3.75", "-2.5", "-1.25", "0"}},
      {{"", -0.25, 0, 0.03125}, 0.0625, {"-0.25", "-0.188", "-0.125", "-0.062", "0"}},
      {{"", -1000, 1000, 250}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(axisLabels(c.axis, c.interval)), c.expected) << c.axis.min;

  // The last label sits exactly on the maximum, however the steps add up.
  const std::vector<AxisLabel> radians = axisLabels({"", -kPi, kPi, kPi / 6}, kPi / 6);
  EXPECT_EQ(radians.back().value, kPi);
  EXPECT_EQ(radians.front().value, -kPi);
}

TEST(MeasurementSeries, LegendOrderNamesAndGroups) {
  const char* one[] = {"AccX", "AccY", "AccZ", "GyroX", "GyroY", "GyroZ", "MagX", "MagY", "MagZ"};
  const char* three[] = {"Accel X", "Accel Y", "Accel Z", "Gyro X", "Gyro Y", "Gyro Z", "Mag X", "Mag Y", "Mag Z"};
  const auto& table = measurementSeries();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].name, one[i]);
    EXPECT_STREQ(table[i].discrete_name, three[i]);
    // Three lines belong to each sensor, so i / 3 has to match the numeric values of SensorGroup,
    // and i % 3 below picks the colours of the first three lines.
    EXPECT_EQ(table[i].group, static_cast<SensorGroup>(i / 3));
    // The stacked charts repeat blue, green, red in each chart.
    EXPECT_EQ(table[i].discrete_colour, table[i % 3].colour);
  }
  EXPECT_EQ(table[1].colour, colours::green);
  EXPECT_EQ(table[2].colour, colours::red);
}

struct DecimationCase {
  const char* what;
  std::vector<PixelPoint> in;
  std::vector<PixelPoint> out;
};

TEST(ColumnDecimated, KeepsAtMostTheLowestAndHighestPointOfEachPixelColumn) {
  // A column is x rounded down. In the crowded one, 9 at 3.2 comes before 1 at 3.6, so they stay
  // in that order and 5, 7 and 4 go; with equal heights the first and last point stay.
  const DecimationCase cases[] = {
      {"nothing", {}, {}},
      {"one point a column stays as it is", {{0.5, 3}, {1.5, 4}, {2.5, 1}}, {{0.5, 3}, {1.5, 4}, {2.5, 1}}},
      {"two points a column stay as they are", {{0, 1}, {0.9, 5}, {1, 2}, {1.2, 2}}, {{0, 1}, {0.9, 5}, {1, 2}, {1.2, 2}}},
      {"a crowded column keeps its extremes in arrival order",
       {{3.0, 5}, {3.2, 9}, {3.4, 7}, {3.6, 1}, {3.8, 4}, {4.1, 6}},
       {{3.2, 9}, {3.6, 1}, {4.1, 6}}},
      {"the low point first when it came first", {{7.1, 2}, {7.2, -3}, {7.3, 0}, {7.4, 8}}, {{7.2, -3}, {7.4, 8}}},
      {"a flat column keeps its two ends", {{2.0, 4}, {2.3, 4}, {2.6, 4}}, {{2.0, 4}, {2.6, 4}}},
      {"columns left of zero are columns too", {{-1.9, 1}, {-1.5, 3}, {-1.1, 2}, {-0.5, 0}}, {{-1.9, 1}, {-1.5, 3}, {-0.5, 0}}},
  };
  for (const DecimationCase& c : cases) EXPECT_EQ(columnDecimated(c.in), c.out) << c.what;
}

TEST(ColumnDecimated, AThousandSamplesOverAHundredColumnsKeepEveryColumnsRange) {
  std::vector<PixelPoint> in;
  // Ten samples fall into each of 100 columns, and two kept points a column make at most 200.
  for (int i = 0; i < 1000; ++i) in.push_back({i / 10.0, std::sin(i * 0.37) * 50});
  const std::vector<PixelPoint> out = columnDecimated(in);
  ASSERT_LE(out.size(), 200u);
  for (int column = 0; column < 100; ++column) {
    // The start values lie far outside the ±50 of the curve, so a column that lost all its points
    // shows up as a mismatch.
    double low = 1e9, high = -1e9, kept_low = 1e9, kept_high = -1e9;
    for (const PixelPoint& p : in)
      if (std::floor(p.x) == column) low = std::min(low, p.y), high = std::max(high, p.y);
    for (const PixelPoint& p : out)
      if (std::floor(p.x) == column) kept_low = std::min(kept_low, p.y), kept_high = std::max(kept_high, p.y);
    EXPECT_EQ(kept_low, low) << column;
    EXPECT_EQ(kept_high, high) << column;
  }
  // x must not run backwards, or the line joining the points would double back on itself.
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const PixelPoint& a, const PixelPoint& b) { return a.x < b.x; }));
}

}  // namespace
}  // namespace zirn
