/*
 * Checks the graph panels from the state that feeds them down to the pixels on screen. Most tests
 * append known numbers to the rolling sample lists, set view flags or click controls, then call
 * tick, which carries the state into the charts; series, axes and signals are read back
 * afterwards. Pausing puts copies of the lists between the live samples and the charts. Two tests
 * compare the window's pixels with fresh renders, since the charts keep a drawn picture and paint
 * new curves over it. The last two cover the curve drawing routine and the buttons that toggle the
 * panels.
 */
#include "state/app_state.h"
#include "visualization/graph_series.h"
#include "visualization/view_toggles.h"
#include "visualization/widgets/attitude_graph.h"
#include "visualization/widgets/graph_area.h"
#include "visualization/widgets/graph_parts.h"
#include "visualization/widgets/measurement_graph.h"
#include "visualization/widgets/three_d_view.h"
#include "visualization/widgets/visualization_group.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace zirn {
namespace {

// Returns null when no series has the name. The cast is unchecked, so it holds only while the
// charts contain nothing but line series.
QLineSeries* seriesNamed(QChart* chart, const QString& name) {
  for (QAbstractSeries* s : chart->series())
    if (s->name() == name) return static_cast<QLineSeries*>(s);
  return nullptr;
}

std::vector<double> yValues(QLineSeries* series) {
  std::vector<double> ys;
  for (const QPointF& p : series->points()) ys.push_back(p.y());
  return ys;
}

// A series without any marker counts as not shown, the same as one whose marker is hidden.
bool legendShows(QChart* chart, QLineSeries* series) {
  const QList<QLegendMarker*> markers = chart->legend()->markers(series);
  return !markers.isEmpty() && markers.front()->isVisible();
}

// Picks the vertical axis by the side it stands on, since a chart may have several. The first
// match wins, and null means that side has none.
QCategoryAxis* verticalAxis(QChart* chart, Qt::Alignment side) {
  for (QAbstractAxis* a : chart->axes(Qt::Vertical))
    if (a->alignment() == side) return static_cast<QCategoryAxis*>(a);
  return nullptr;
}

// Builds a graph area of fixed size over its own state, with three samples in every list before it
// first appears.
class TheGraphArea : public ::testing::Test {
 protected:
  void SetUp() override {
    // A rate of 100 puts samples 0.01 s apart, so the window of 2.56 s below spans 256 of them.
    state.settings.odr = 100;
    state.view.graph_timer_min = state.view.graph_timer_min_imu = -2.56;
    state.view.accel_graph_limit = 16;
    applyModelViews(state.view, "ZIRN-Motion-T16");
    // Empties the lists first, so that the three samples streamed next are the only ones and read
    // 0, 1, 2.
    state.samples.resetRollingLists();
    stream(3);
    area = std::make_unique<GraphArea>(state, nullptr);
    area->resize(1920, 800);  // the main window's width at 1920 × 1080
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
  }

  // The next n samples of every list: accX gets next, next + 1, …
  void stream(int n) {
    // Every list gets the same number, so one expected vector fits any curve. The counter runs on
    // between calls: after the three samples of SetUp, stream(2) appends 3 and 4.
    for (int i = 0; i < n; ++i, ++next) {
      for (const MeasurementSeries& s : measurementSeries()) (state.samples.*s.live).append(next);
      for (const AttitudeLine& l : attitudeLines()) (state.samples.*l.live).append(next);
    }
  }

  template <class W = QWidget>
  W* find(const char* name) {
    W* w = area->findChild<W*>(name);
    // Puts the name into the failure message. EXPECT does not leave the function, so the null
    // pointer still goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }

  QChart* oneChart() { return area->measurementGraph()->oneChart(); }

  // Declared before the area, which works on this state, so that it is destroyed after it.
  AppState state;
  double next = 0;
  std::unique_ptr<GraphArea> area;
};

TEST_F(TheGraphArea, PauseFreezesTheMeasurementGraphsAndASecondPauseTakesFreshData) {
  area->tick();
  QLineSeries* acc_x = seriesNamed(oneChart(), "AccX");
  ASSERT_NE(acc_x, nullptr);
  EXPECT_EQ(yValues(acc_x), (std::vector<double>{0, 1, 2}));

  click("measurement_graph_pause_button");
  EXPECT_EQ(state.view.measurement_graph_pause_button_color, colours::red);
  // The live lists now hold 0 to 4, while the charts must go on showing the copies taken at the
  // pause.
  stream(2);
  area->tick();
  EXPECT_EQ(yValues(acc_x), (std::vector<double>{0, 1, 2}));
  // Three samples at 100 per second put the oldest at -3 / 100 s. The time stays with the frozen
  // copies although two newer samples have arrived.
  EXPECT_DOUBLE_EQ(acc_x->points().front().x(), -0.03);

  // Pausing again copies the lists as they are now, 0 to 4. The sample 5 streamed next stays out
  // of sight until the resume.
  click("measurement_graph_pause_button");
  stream(1);
  area->tick();
  EXPECT_EQ(yValues(acc_x), (std::vector<double>{0, 1, 2, 3, 4}));

  click("measurement_graph_resume_button");
  EXPECT_EQ(state.view.measurement_graph_play_button_color, colours::green);
  area->tick();
  EXPECT_EQ(yValues(acc_x), (std::vector<double>{0, 1, 2, 3, 4, 5}));
  // The two graphs pause separately; these clicks must not have touched the attitude graph's flag.
  EXPECT_FALSE(state.view.attitude_graph_paused);
}

TEST_F(TheGraphArea, PauseFreezesTheAttitudeGraphAndTheUnitStillApplies) {
  click("attitude_graph_pause_button");
  stream(1);
  // Clicked after the pause, so the new unit has to be applied to the frozen copies and not to
  // fresh data.
  click("attitude_unit_radian");
  area->tick();
  QChart* chart = area->attitudeGraph()->chart();
  QLineSeries* roll = seriesNamed(chart, "Roll");
  ASSERT_NE(roll, nullptr);
  // Compared exactly, so a conversion that multiplied before dividing could fail in the last bit.
  EXPECT_EQ(yValues(roll), (std::vector<double>{0, 1.0 / 180 * 3.141592653589793, 2.0 / 180 * 3.141592653589793}));
  QCategoryAxis* value = verticalAxis(chart, Qt::AlignLeft);
  EXPECT_EQ(value->titleText(), "Radian(rad)");
  // The radian axis ends at π, the counterpart of 180 degrees.
  EXPECT_DOUBLE_EQ(value->max(), 3.141592653589793);

  // The ticked box stays ticked when clicked again.
  click("attitude_unit_radian");
  EXPECT_TRUE(find<QCheckBox>("attitude_unit_radian")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("attitude_unit_degree")->isChecked());
  click("attitude_unit_degree");
  area->tick();
  EXPECT_EQ(yValues(roll), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(value->titleText(), QString::fromUtf8("Degree(°)"));

  click("attitude_graph_resume_button");
  area->tick();
  // The three samples of SetUp plus the one that arrived during the pause.
  EXPECT_EQ(yValues(roll).size(), 4u);
}

TEST_F(TheGraphArea, ClearedShowFlagsRemoveTheirLinesButKeepTheAxes) {
  click("show_accel_x");
  click("show_accel_y");
  click("show_accel_z");
  EXPECT_FALSE(state.view.show_accel_x || state.view.show_accel_y || state.view.show_accel_z);
  area->tick();
  for (const char* name : {"AccX", "AccY", "AccZ"}) {
    // A hidden series stays in the chart, so it is still found by name; only its line and its
    // legend entry go.
    QLineSeries* s = seriesNamed(oneChart(), name);
    EXPECT_FALSE(s->isVisible()) << name;
    EXPECT_FALSE(legendShows(oneChart(), s)) << name;
  }
  EXPECT_TRUE(legendShows(oneChart(), seriesNamed(oneChart(), "GyroX")));
  // With all three accelerometer lines hidden, the axis must still take its range from the limit
  // of 16 and not from the visible data.
  QCategoryAxis* accel = verticalAxis(oneChart(), Qt::AlignLeft);
  EXPECT_EQ(accel->min(), -16);
  EXPECT_EQ(accel->max(), 16);
  EXPECT_EQ(accel->titleText(), "Accelerometer (g)");

  click("discrete_graph");
  area->tick();
  EXPECT_EQ(area->measurementGraph()->shownForm(), MeasurementForm::three_charts);
  // The three charts come in the order accelerometer, gyroscope, magnetometer. Their series carry
  // other names than in the single chart: "Accel X" here, "AccX" there.
  QChart* accel_chart = area->measurementGraph()->threeCharts()[0];
  EXPECT_TRUE(accel_chart->isVisible());
  for (const char* name : {"Accel X", "Accel Y", "Accel Z"}) EXPECT_FALSE(seriesNamed(accel_chart, name)->isVisible());
  EXPECT_EQ(verticalAxis(accel_chart, Qt::AlignLeft)->max(), 16);
  EXPECT_TRUE(seriesNamed(area->measurementGraph()->threeCharts()[1], "Gyro X")->isVisible());

  // A flag set while the three charts are showing has to reach them as well, not just the single
  // chart.
  click("show_accel_y");
  area->tick();
  EXPECT_TRUE(seriesNamed(accel_chart, "Accel Y")->isVisible());
}

TEST_F(TheGraphArea, DiscreteFormWhilePausedShowsTheFrozenCopies) {
  // The pause comes before the three charts are first shown, so they have to be filled from the
  // frozen copies. Filled from the live lists they would show eight values, 0 to 7.
  click("measurement_graph_pause_button");
  stream(5);
  click("discrete_graph");
  area->tick();
  ASSERT_EQ(area->measurementGraph()->shownForm(), MeasurementForm::three_charts);
  const auto charts = area->measurementGraph()->threeCharts();
  EXPECT_EQ(yValues(seriesNamed(charts[0], "Accel X")), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(yValues(seriesNamed(charts[2], "Mag Z")), (std::vector<double>{0, 1, 2}));
  EXPECT_TRUE(find<QWidget>("measurement_three_graphs_widget")->isVisible());
}

TEST_F(TheGraphArea, ATickWithNothingNewLeavesSeriesAndAxesAlone) {
  // Brings the charts up to date before the spies exist, so that they count only what later ticks
  // do.
  area->tick();
  QLineSeries* roll = seriesNamed(area->attitudeGraph()->chart(), "Roll");
  QLineSeries* mag_z = seriesNamed(oneChart(), "MagZ");
  // Emitted once for each replacement of the whole point list, however many points it has, so the
  // count tells how often a series was refilled.
  QSignalSpy roll_replaced(roll, &QXYSeries::pointsReplaced);
  QSignalSpy mag_replaced(mag_z, &QXYSeries::pointsReplaced);
  QSignalSpy range(verticalAxis(oneChart(), Qt::AlignLeft), &QValueAxis::rangeChanged);
  QSignalSpy labels(verticalAxis(oneChart(), Qt::AlignLeft), &QCategoryAxis::categoriesChanged);
  for (int i = 0; i < 3; ++i) area->tick();
  EXPECT_EQ(roll_replaced.count(), 0);
  EXPECT_EQ(mag_replaced.count(), 0);
  EXPECT_EQ(range.count(), 0);
  EXPECT_EQ(labels.count(), 0);

  stream(1);
  area->tick();
  // One new sample means exactly one refill per series, and the axis range stays as it was.
  EXPECT_EQ(roll_replaced.count(), 1);
  EXPECT_EQ(mag_replaced.count(), 1);
  EXPECT_EQ(range.count(), 0);

  // The reverse case: a new limit moves the axis once and must not refill the curves.
  state.view.accel_graph_limit = 8;
  area->tick();
  EXPECT_EQ(range.count(), 1);
  EXPECT_EQ(mag_replaced.count(), 1);
}

TEST_F(TheGraphArea, WithoutAPositiveRateTheChartsShowAxesAndNoPoints) {
  // At a rate of 0 the distance between samples has no value, so the points have to be left out.
  state.settings.odr = 0;
  // An infinite window must not reach the axis, which is expected to fall back to -1 to 0.
  state.view.graph_timer_min_imu = -std::numeric_limits<double>::infinity();
  area->tick();
  EXPECT_EQ(seriesNamed(oneChart(), "AccX")->count(), 0);
  EXPECT_EQ(seriesNamed(area->attitudeGraph()->chart(), "Yaw")->count(), 0);
  QAbstractAxis* time = oneChart()->axes(Qt::Horizontal).front();
  EXPECT_EQ(static_cast<QCategoryAxis*>(time)->min(), -1);
  EXPECT_EQ(static_cast<QCategoryAxis*>(time)->max(), 0);
}

TEST_F(TheGraphArea, TimeFieldsFilterWhatIsTypedAndApplyOnEnterOrTab) {
  state.settings.odr = 50;
  auto* oldest = find<QLineEdit>("X_axis_time_limits_widget_imu_oldest");
  auto* newest = find<QLineEdit>("X_axis_time_limits_widget_imu_newest");
  oldest->setFocus();
  QTest::keyClicks(oldest, "a7");
  // The letter is dropped and the 7 is cut to 5, the most the field accepts at this rate.
  EXPECT_EQ(oldest->text(), "5");
  QTest::keyClick(oldest, Qt::Key_Return);
  // The field takes seconds back from now as a positive number; the state holds them negative.
  EXPECT_EQ(state.view.graph_timer_min_imu, -5.0);
  EXPECT_EQ(state.view.graph_timer_min, -2.56);  // the attitude graph keeps its own window

  newest->setFocus();
  QTest::keyClick(newest, Qt::Key_Return);  // empty: nothing happens
  EXPECT_EQ(state.view.measurement_graph_oldest, 0.0);
  QTest::keyClicks(newest, "x2");
  EXPECT_EQ(newest->text(), "2");
  QTest::keyClick(newest, Qt::Key_Tab);
  // The field called newest sets measurement_graph_oldest, which becomes the right end of the time
  // axis, as the maximum of -2 below shows.
  EXPECT_EQ(state.view.measurement_graph_oldest, -2.0);

  area->tick();
  QCategoryAxis* time = static_cast<QCategoryAxis*>(oneChart()->axes(Qt::Horizontal).front());
  EXPECT_EQ(time->min(), -5);
  EXPECT_EQ(time->max(), -2);

  // Hiding the panel drops the field texts; the window stays.
  state.view.show_inertial_graph = false;
  // A tick is needed while the panel is hidden, as well as one after it returns: with both flag
  // changes before a single tick, the area would never see it hidden.
  area->tick();
  state.view.show_inertial_graph = true;
  area->tick();
  EXPECT_TRUE(oldest->text().isEmpty());
  EXPECT_TRUE(newest->text().isEmpty());
  EXPECT_EQ(state.view.graph_timer_min_imu, -5.0);
}

TEST_F(TheGraphArea, PanelsFollowTheirFlagsWithThePlaceholderWhenNoGraphIsShown) {
  struct Case {
    bool attitude, inertial, three_d;
    bool placeholder;
  };
  // The first three values are the flags in the order of the struct. The placeholder is expected
  // exactly when both graphs are off; the 3D view has no say in it.
  const Case cases[] = {
      {true, true, true, false}, {false, false, true, true}, {true, false, false, false},
      {false, true, true, false}, {false, false, false, true},
  };
  for (const Case& c : cases) {
    state.view.show_attitude_graph = c.attitude;
    state.view.show_inertial_graph = c.inertial;
    state.view.show_three_d_view = c.three_d;
    area->tick();
    // Lets the layout run, which happens in posted events, before visibility and positions are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(area->attitudeGraph()->isVisible(), c.attitude);
    EXPECT_EQ(area->measurementGraph()->isVisible(), c.inertial);
    EXPECT_EQ(area->threeDView()->isVisible(), c.three_d);
    EXPECT_EQ(area->placeholder()->isVisible(), c.placeholder);
  }
  // With nothing shown (the last case) the placeholder is the whole area.
  EXPECT_EQ(area->placeholder()->width(), area->width());

  // With only the 3D view, the placeholder fills the area to its left.
  state.view.show_three_d_view = true;
  area->tick();
  QApplication::processEvents();
  EXPECT_EQ(area->placeholder()->x(), 0);
  // QRect's right() is x + width - 1, so adding 1 gives the first column beyond the widget.
  // Equality means that the two panels touch without gap or overlap.
  EXPECT_EQ(area->placeholder()->geometry().right() + 1, area->threeDView()->x());
  EXPECT_EQ(area->threeDView()->geometry().right() + 1, area->width());
  EXPECT_LT(area->threeDView()->width(), area->width() / 4);
  // The 3D panel is 900 px high at the top of the area, cut to the area's
  // height, so its right border runs down as far as the graphs' borders.
  for (const int height : {800, 1000}) {
    // 800 lies below the limit of 900 and is used whole; 1000 lies above it and must give 900.
    area->resize(1920, height);
    QApplication::processEvents();
    EXPECT_EQ(area->threeDView()->y(), 0) << height;
    EXPECT_EQ(area->threeDView()->height(), std::min(height, 900)) << height;
  }
  area->resize(1920, 800);

  state.view.show_attitude_graph = state.view.show_inertial_graph = true;
  area->tick();
  QApplication::processEvents();
  // One pixel of difference is allowed because an odd width cannot be split into equal halves.
  EXPECT_NEAR(area->attitudeGraph()->width(), area->measurementGraph()->width(), 1);
  EXPECT_LT(area->attitudeGraph()->x(), area->measurementGraph()->x());
}

// What the screen shows of a widget (the window's kept pixels, repainted only
// where updates asked) next to a fresh full render of it.
int pixelsOffFromFullRender(QWidget* window, QWidget* widget) {
  // Both images are brought to the same format, so that equal colours compare as equal pixel
  // values.
  const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown = screen.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
  const QImage full = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Different sizes cannot be compared pixel by pixel; -1 still fails a caller that expects 0.
  if (shown.size() != full.size()) return -1;
  int off = 0;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) off += shown.pixel(x, y) != full.pixel(x, y);
  return off;
}

TEST_F(TheGraphArea, CurvesThatMoveLeavePiecesOfTheirOldLinesNowhereOnScreen) {
  // Attitude lists get ten times the value, so that their curves also make large moves on their
  // wider scale: 12 becomes 120.
  const auto append = [&](int n, double value) {
    for (int i = 0; i < n; ++i) {
      for (const MeasurementSeries& s : measurementSeries()) (state.samples.*s.live).append(value);
      for (const AttitudeLine& l : attitudeLines()) (state.samples.*l.live).append(value * 10);
    }
  };
  const QList<QChartView*> views = area->findChildren<QChartView*>();
  ASSERT_GE(views.size(), 2);
  // Steps walking through the window, then whole curves jumping from top to bottom.
  const std::vector<std::pair<int, double>> batches{{40, 12}, {40, -12}, {25, 6}, {300, -12}, {300, 12}, {7, -3}};
  for (const auto& [count, value] : batches) {
    append(count, value);
    area->tick();
    // Time for the requested repaints to reach the screen before it is grabbed.
    QTest::qWait(30);
    int compared = 0;
    for (QChartView* view : views) {
      if (!view->isVisible()) continue;
      ++compared;
      EXPECT_EQ(pixelsOffFromFullRender(area.get(), view), 0) << view->objectName().toStdString();
    }
    // Guards against a loop that skipped every view as hidden and so compared nothing.
    EXPECT_GE(compared, 2);
  }
}

// The screen next to the chart drawn whole, every item afresh, as the
// component draws it without a kept picture.
int pixelsOffFromWholeChart(QWidget* window, GraphView* view) {
  // While this is off, the grab draws every item itself, giving a reference that owes nothing to
  // the kept picture. It is switched back on so that later steps test the picture again.
  view->setKeepsPicture(false);
  const int off = pixelsOffFromFullRender(window, view);
  view->setKeepsPicture(true);
  return off;
}

TEST_F(TheGraphArea, ChartsDrawNewCurvesOverTheirPictureAndDrawItAfreshWhenAnythingElseChanges) {
  struct Step {
    const char* what;
    std::function<void()> change;
    // True where a step may change nothing but the curves, so the kept picture has to survive it.
    bool only_curves;
  };
  // The steps build on one another and their order matters. After the lists are emptied and two
  // samples added, 400 more last 4 s and overfill the window of 2.56 s; only then can the next 20
  // leave the time axis alone. Likewise the last step needs the new ranges and size already
  // settled.
  const std::vector<Step> steps{
      {"new samples", [&] { stream(20); }, true},
      {"the lists emptied: no legend entries", [&] { state.samples.resetRollingLists(); }, false},
      {"the first samples: the legend entries come back", [&] { stream(2); }, false},
      {"the window filled: the time axis grew", [&] { stream(400); }, false},
      {"samples in a full window", [&] { stream(20); }, true},
      {"the attitude range", [&] { state.view.graph_maximum_y = 90; }, false},
      {"the accel limit", [&] { state.view.accel_graph_limit = 4; }, false},
      {"a series hidden", [&] { state.view.*measurementSeries()[0].shown = false; }, false},
      {"a smaller area", [&] { area->resize(1500, 700); }, false},
      {"samples after all that", [&] { stream(30); }, true},
  };
  // The counts come in the order of findChildren, which lets the loop below match them by index.
  // That holds as long as no step adds or removes a view.
  const auto pictures = [&] {
    std::vector<int> drawn;
    for (GraphView* view : area->findChildren<GraphView*>()) drawn.push_back(view->picturesDrawn());
    return drawn;
  };
  // Until the charts stop drawing pictures: layouts run in posted events,
  // later on a slow (sanitized) build.
  const auto settle = [&] {
    QTest::qWait(100);
    // Starts from an empty list, which differs from the real counts, so at least one round runs.
    // It ends when two readings 100 ms apart agree.
    for (auto last = std::vector<int>(); pictures() != last;) {
      last = pictures();
      QTest::qWait(100);
    }
  };
  area->tick();
  settle();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Taken only after the previous step has settled; a late layout would otherwise be counted
    // against this step.
    const std::vector<int> before = pictures();
    step.change();
    area->tick();
    settle();
    // Read before the pixel comparison, which switches the kept picture off and on and may itself
    // change the counts.
    const std::vector<int> after = pictures();
    const QList<GraphView*> views = area->findChildren<GraphView*>();
    int compared = 0, kept = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
      if (!views[i]->isVisible()) continue;
      ++compared;
      // An unchanged count means that the view went on using the picture it had.
      kept += after[std::size_t(i)] == before[std::size_t(i)];
      EXPECT_EQ(pixelsOffFromWholeChart(area.get(), views[i]), 0) << views[i]->objectName().toStdString();
    }
    EXPECT_GE(compared, 2);
    // For the other steps only the pixels are checked, since a change such as the accel limit need
    // not concern every chart.
    if (step.only_curves) {
      EXPECT_EQ(kept, compared) << "new samples alone drew a new picture";
    }
  }
}

TEST(Curves, DrawAsThePolylineOfTheirPenWithWidePensDifferingOnlyAtTheJoins) {
  struct Case {
    const char* what;
    std::vector<QPointF> points;
  };
  std::vector<QPointF> wiggle, steps;
  // 256 points 2.7 px apart run from x = 20 to 708.5, and y stays within 200 ± 190, so the curve
  // fits the 760 × 420 image. The fast second sine adds many small turns.
  for (int i = 0; i < 256; ++i) wiggle.emplace_back(20 + i * 2.7, 200 + 150 * std::sin(i * 0.05) + 40 * std::sin(i * 0.7));
  // Neighbouring points are 17 px apart and 300 px up or down, so every segment is steep and every
  // join sharp.
  for (int i = 0; i < 40; ++i) steps.emplace_back(20 + i * 17, i % 2 ? 50 : 350);
  const std::vector<Case> cases{{"wiggles", wiggle},
                                {"steep steps", steps},
                                {"flat", {{10, 100}, {400, 100}, {700, 100.4}}},
                                {"one segment", {{30, 30}, {500, 390}}}};
  for (const Case& c : cases) {
    for (const int width : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(width));
      const QList<QPointF> points(c.points.begin(), c.points.end());
      // Draws the same points with the same pen on the same white ground, once through Qt's
      // polyline and once through drawCurve, so the routine is the only difference.
      const auto drawn = [&](bool as_polyline) {
        QImage image(760, 420, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(200, 30, 30), width));
        if (as_polyline)
          painter.drawPolyline(points.constData(), int(points.size()));
        else
          drawCurve(painter, points);
        return image;
      };
      const QImage expected = drawn(true), actual = drawn(false);
      int inked = 0, off = 0;
      for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
          // Counts the pixels the polyline coloured. This shows that the reference is not blank
          // and is the measure for the tolerance below.
          inked += expected.pixel(x, y) != qRgb(255, 255, 255);
          off += expected.pixel(x, y) != actual.pixel(x, y);
        }
      ASSERT_GT(inked, 0);
      if (width == 1) {
        EXPECT_EQ(off, 0);
      } else {
        // Up to 3 percent of the coloured pixels may differ: 1000 inked pixels allow 30. The
        // allowance is for the joins of wide pens; a pen of width 1 has to match exactly.
        EXPECT_LE(off, inked * 3 / 100) << "of " << inked;
      }
    }
  }
}

// The colour of the icon's solid pixels, or 0 when there are none.
QRgb solidColour(const QIcon& icon) {
  const QImage image = icon.pixmap(QSize(40, 40)).toImage();
  // Looks row by row for the first fully opaque pixel. Softened edges are partly transparent and
  // would give a blended colour, so they are passed over. One pixel is enough as long as the icon
  // has a single colour.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) return image.pixel(x, y);
  return 0;
}

TEST(VisualizationGroup, ButtonsToggleTheirPanelsAndLockedOnesStayRed) {
  AppState state;
  VisualizationGroup group(state, nullptr);
  group.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
  const auto button = [&](const char* name) { return group.findChild<QToolButton*>(name); };
  // Checked together before first use, because the lookup returns null for a missing button.
  ASSERT_TRUE(button("three_D_view_button") && button("show_attitude_graph_button") &&
              button("show_inertial_graph_button"));
  EXPECT_EQ(button("show_attitude_graph_button")->toolTip(), "Show Attitude Graph");
  EXPECT_EQ(button("three_D_view_button")->toolTip(), "3D View");
  EXPECT_EQ(button("show_inertial_graph_button")->toolTip(), "Show Inertial Graph");

  // Before any connection nothing is locked.
  QTest::mouseClick(button("show_attitude_graph_button"), Qt::LeftButton);
  // The attitude graph starts out shown and the inertial graph hidden, so one click turns the
  // first off and the second on.
  EXPECT_FALSE(state.view.show_attitude_graph);
  EXPECT_EQ(state.view.show_attitude_graph_icon_color, colours::white);
  QTest::mouseClick(button("show_inertial_graph_button"), Qt::LeftButton);
  EXPECT_TRUE(state.view.show_inertial_graph);
  EXPECT_EQ(state.view.show_inertial_graph_icon_color, colours::green);

  EXPECT_EQ(solidColour(button("show_attitude_graph_button")->icon()), QColor(Qt::white).rgba());
  applyModelViews(state.view, "ZIRN-Motion-T16-KX-M");
  // The model's locks change only the state; the icons and tooltips take them over in refresh.
  group.refresh();
  EXPECT_EQ(solidColour(button("show_attitude_graph_button")->icon()), colours::red);
  EXPECT_EQ(solidColour(button("three_D_view_button")->icon()), colours::red);
  // The inertial graph is not locked for this model and keeps the green from the click above.
  EXPECT_EQ(solidColour(button("show_inertial_graph_button")->icon()), colours::green);
  EXPECT_EQ(button("three_D_view_button")->toolTip(), "This Feature is for AHRS Models Only!");
  // Clicked twice, with a check after each click: a flag that still toggled would be true after
  // one of the two, while a single click or a check at the end alone could miss it.
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(button("three_D_view_button"), Qt::LeftButton);
    EXPECT_FALSE(state.view.show_three_d_view);
    EXPECT_EQ(state.view.threeD_view_icon_color, colours::red);
  }
}

}  // namespace
}  // namespace zirn
