// The graphs in the main window at its minimum size, 1920 × 1080, fed by the
// in-process virtual sensor at 1024 Hz: the time window set at connect, the
// legend before and after the first sample, and which axis labels show.
#include "app/main_window.h"
#include "simulator/simulated_port_system.h"
#include "console_probe.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zirn {
namespace {

// Searches the window's descendants by object name and gives null when there is no such view, so
// callers assert the result before using it.
QChart* chartNamed(QWidget& window, const char* view_name) {
  auto* view = window.findChild<QChartView*>(view_name);
  return view ? view->chart() : nullptr;
}

// The first axis on that side wins, so a side with several axes needs its own loop over
// chart->axes(). The cast is unchecked: it relies on the charts here using category axes.
QCategoryAxis* axisAt(QChart* chart, Qt::Orientation orientation, Qt::Alignment side) {
  for (QAbstractAxis* a : chart->axes(orientation))
    if (a->alignment() == side) return static_cast<QCategoryAxis*>(a);
  return nullptr;
}

QCategoryAxis* timeAxis(QChart* chart) { return axisAt(chart, Qt::Horizontal, Qt::AlignBottom); }

// The values the axis puts its labels on, lowest first.
std::vector<double> labelValues(QCategoryAxis* axis) {
  std::vector<double> values;
  for (const QString& label : axis->categoriesLabels()) values.push_back(axis->endValue(label));
  return values;
}

// Splits the range into count equal intervals and returns both ends, so count + 1 values:
// steps(-0.25, 0, 8) gives nine values 0.03125 apart. count must be above zero.
std::vector<double> steps(double from, double to, int count) {
  std::vector<double> values;
  for (int k = 0; k <= count; ++k) values.push_back(from + (to - from) * k / count);
  return values;
}

// A failed ASSERT leaves this helper but not the calling test, which runs on. The size check has
// to come first, because the loop indexes both vectors with the same i.
void expectLabelsAt(QCategoryAxis* axis, const std::vector<double>& expected) {
  ASSERT_NE(axis, nullptr);
  const std::vector<double> values = labelValues(axis);
  ASSERT_EQ(values.size(), expected.size()) << axis->titleText().toStdString();
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
}

// The left axis's labels as they are drawn beside the plot area: each text
// whole (not elided), each centred on its value, no two overlapping.
void expectLeftLabelsDrawn(QChart* chart) {
  QCategoryAxis* axis = axisAt(chart, Qt::Vertical, Qt::AlignLeft);
  ASSERT_NE(axis, nullptr);
  std::vector<const QGraphicsSimpleTextItem*> drawn;
  // The label texts are direct children of the chart, and hidden ones are skipped. Their order
  // matters: item i is compared with label i below.
  for (QGraphicsItem* item : chart->childItems())
    if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible()) drawn.push_back(text);
  const QStringList labels = axis->categoriesLabels();
  ASSERT_EQ(drawn.size(), std::size_t(labels.size()));
  const QRectF plot = chart->plotArea();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const QString& label = labels[qsizetype(i)];
    EXPECT_EQ(drawn[i]->text(), label);
    const QRectF box = drawn[i]->sceneBoundingRect();
    // Screen y grows downwards, so the lowest value sits at the plot's bottom. On an axis from
    // -180 to 180 the label 90 is (90 + 180) / 360 = 0.75 of the plot height above it.
    const double y = plot.bottom() - (axis->endValue(label) - axis->min()) / (axis->max() - axis->min()) * plot.height();
    EXPECT_NEAR(box.center().y(), y, 1.0) << label.toStdString();
    EXPECT_LE(box.right(), plot.left()) << label.toStdString();
    // Labels run from the lowest value up, so each one stands above its predecessor, and its
    // bottom edge may at most touch the predecessor's top edge.
    if (i > 0) {
      EXPECT_LE(box.bottom(), drawn[i - 1]->sceneBoundingRect().top()) << label.toStdString();
    }
  }
}

// The legend can hold markers that are hidden, so the size of markers() would count too many.
int legendEntries(QChart* chart) {
  int shown = 0;
  for (QLegendMarker* marker : chart->legend()->markers()) shown += marker->isVisible();
  return shown;
}

// Where a point is drawn across the plot area: 0 at its left edge, 1 at its right.
double acrossPlot(QChart* chart, QLineSeries* series, const QPointF& point) {
  // The series is passed along because it decides which pair of axes maps the point, and the
  // combined chart has several vertical axes.
  const QRectF plot = chart->plotArea();
  return (chart->mapToPosition(point, series).x() - plot.left()) / plot.width();
}

// Each test gets its own window, already connected to the simulated sensor but not yet started
// with GO. Members are destroyed in reverse order, so the window goes before the session it refers
// to.
class GraphsAt1024Hz : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SensorOptions sensor;
    sensor.rate_hz = 1024;
    sensor.high_speed = true;
    sensor.output_mask = 0b11;  // IMU and ORI
    // The simulated ports must be in place before the scan below, which is what finds SIM1.
    session.link.setPortSystem(std::make_shared<sim::SimulatedPortSystem>(
        std::vector<sim::SimulatedSensor>{{"SIM1", sensor}}));
    window.resize(1920, 1080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Label placement depends on the window size, so a desktop that forces another size stops the
    // test here instead of giving misleading failures later.
    ASSERT_EQ(window.size(), QSize(1920, 1080));
    ASSERT_TRUE(testing::scanAllPorts(window));
    ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (SIM1)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.Console_data_all.back() == testing::kConnectedLine; }, 5000));
    ASSERT_EQ(state.odr, 1024);
    // The AHRS model shows all three panels side by side.
    ASSERT_TRUE(state.show_attitude_graph && state.show_inertial_graph && state.show_three_d_view);
    attitude = chartNamed(window, "attitude_chart");
    measurement = chartNamed(window, "measurement_one_graph_widget");
    ASSERT_TRUE(attitude && measurement);
  }

  // qWait keeps the event loop running, so timers and repaints happen during the 150 ms; a plain
  // sleep would block them.
  void waitForTicks() { QTest::qWait(150); }

  testing::FastWorkflowClock clock;
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
  QChart* attitude = nullptr;
  QChart* measurement = nullptr;
};

TEST_F(GraphsAt1024Hz, TheConnectWindowIsAQuarterSecondAndTheSamplesFillIt) {
  waitForTicks();
  for (QChart* chart : {attitude, measurement}) {
    QCategoryAxis* time = timeAxis(chart);
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->min(), -0.25);
    EXPECT_DOUBLE_EQ(time->max(), 0.0);
    expectLabelsAt(time, steps(-0.25, 0, 8));
  }

  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  // At 1024 Hz a quarter of a second holds 1024 × 0.25 = 256 samples, so both lists are full at
  // that size.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.accX_data_list.size() == 256 && state.roll_data_list.size() == 256; },
                              5000));
  // The lists fill before the charts are redrawn from them, hence another wait before looking at
  // the lines.
  waitForTicks();
  for (QChart* chart : {attitude, measurement}) {
    auto* line = static_cast<QLineSeries*>(chart->series().front());
    // Stops before at(0) and at(count - 1) are read from a line that is too short. A line may hold
    // more points than the 256 samples.
    ASSERT_GE(line->count(), 256);
    EXPECT_DOUBLE_EQ(line->at(0).x(), -0.25);
    // A twentieth of the width is 12.5 ms, or about 13 samples, which leaves room for small
    // offsets while still showing that the line spans the plot.
    EXPECT_LT(acrossPlot(chart, line, line->at(0)), 0.05) << line->name().toStdString();
    EXPECT_GT(acrossPlot(chart, line, line->at(line->count() - 1)), 0.95) << line->name().toStdString();
  }
}

TEST_F(GraphsAt1024Hz, TheLegendListsASeriesOnceItHasAPoint) {
  waitForTicks();
  EXPECT_EQ(legendEntries(attitude), 0);
  EXPECT_EQ(legendEntries(measurement), 0);

  // Right after GO the lists start empty again.
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  // Nine entries are the three sensors with three axes each; the three-chart form below splits
  // them into three per chart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return legendEntries(measurement) == 9; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return legendEntries(attitude) == 3; }, 5000));

  // A series that is not shown leaves the legend, with or without points.
  QTest::mouseClick(testing::button(window, "show_yaw_axis"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return legendEntries(attitude) == 2; }));

  // The three-chart form starts listing its series too.
  QTest::mouseClick(testing::button(window, "discrete_graph"), Qt::LeftButton);
  for (const char* name : {"measurement_accel_graph", "measurement_gyro_graph", "measurement_mag_graph"}) {
    QChart* chart = chartNamed(window, name);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return legendEntries(chart) == 3; })) << name;
  }
}

TEST_F(GraphsAt1024Hz, AtTheMinimumWindowSizeEveryLabelShows) {
  waitForTicks();
  // Twelve intervals of 30 degrees make 13 labels, both ends included.
  expectLabelsAt(axisAt(attitude, Qt::Vertical, Qt::AlignLeft), steps(-180, 180, 12));
  expectLeftLabelsDrawn(attitude);
  expectLeftLabelsDrawn(measurement);

  const double accel = state.accel_graph_limit, gyro = state.gyro_graph_limit;
  expectLabelsAt(axisAt(measurement, Qt::Vertical, Qt::AlignLeft), steps(-accel, accel, 8));
  std::vector<std::vector<double>> right;
  // Two axes share the right side, where axisAt would return just the first. They are gathered in
  // whatever order the chart keeps them, so the search below does not depend on it.
  for (QAbstractAxis* a : measurement->axes(Qt::Vertical))
    if (a->alignment() == Qt::AlignRight) right.push_back(labelValues(static_cast<QCategoryAxis*>(a)));
  EXPECT_EQ(right.size(), 2u);
  // This compares the doubles exactly, without the 1e-9 tolerance of expectLabelsAt.
  for (const auto& expected : {steps(-gyro, gyro, 8), steps(-1000, 1000, 8)})
    EXPECT_NE(std::find(right.begin(), right.end(), expected), right.end()) << expected.back();

  QTest::mouseClick(testing::button(window, "discrete_graph"), Qt::LeftButton);
  waitForTicks();
  // The stacked charts are lower, so they carry five labels instead of nine: for the limit 1000
  // these are -1000, -500, 0, 500 and 1000.
  const struct {
    const char* chart;
    double limit;
  } stacked[] = {{"measurement_accel_graph", accel}, {"measurement_gyro_graph", gyro}, {"measurement_mag_graph", 1000}};
  for (const auto& s : stacked) {
    SCOPED_TRACE(s.chart);
    QChart* chart = chartNamed(window, s.chart);
    ASSERT_NE(chart, nullptr);
    // -limit, -limit/2, 0, limit/2, limit.
    expectLabelsAt(axisAt(chart, Qt::Vertical, Qt::AlignLeft), steps(-s.limit, s.limit, 4));
    expectLeftLabelsDrawn(chart);
    expectLabelsAt(timeAxis(chart), steps(-0.25, 0, 8));
  }

  // Changing the unit keeps the 13 labels and rescales them to steps of pi / 6, about 0.524.
  QTest::mouseClick(testing::button(window, "attitude_unit_radian"), Qt::LeftButton);
  waitForTicks();
  expectLabelsAt(axisAt(attitude, Qt::Vertical, Qt::AlignLeft), steps(-3.141592653589793, 3.141592653589793, 12));
  expectLeftLabelsDrawn(attitude);
}

}  // namespace
}  // namespace zirn
