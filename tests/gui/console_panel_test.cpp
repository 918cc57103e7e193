#include "app/main_window.h"
#include "state/console_log.h"
#include "console/widgets/console_log_view.h"
#include "console/widgets/console_panel.h"
#include "connection/device_session.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Readable QString in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zirn {
namespace {

const char* const kFilterNames[] = {"console_show_all", "console_show_sent", "console_show_received",
                                    "console_show_warning", "console_show_error"};

struct Panel {
  Panel() {
    panel.resize(1400, 320);
    panel.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  template <typename T = QWidget>
  T* find(const char* name) const {
    auto* w = panel.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  ConsoleLogView* log() const { return find<ConsoleLogView>("console_log_view"); }
  QLineEdit* entry() const { return find<QLineEdit>("serial_command_sender_controller"); }
  QCheckBox* filter(int i) const { return find<QCheckBox>(kFilterNames[i]); }
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < log()->count(); ++i) out << log()->item(i)->text();
    return out;
  }
  // The row at the top edge of the log view and where it sits.
  std::pair<QString, int> topRow() const {
    const QModelIndex top = log()->indexAt(QPoint(1, 1));
    return {top.data().toString(), log()->visualRect(top).top()};
  }
  void type(const QString& text) {
    QTest::keyClicks(entry(), text);
    QTest::keyClick(entry(), Qt::Key_Return);
  }

  DeviceSession session;
  AppState& state = session.state;
  ConsolePanel panel{session};
};

TEST(ConsolePanel, StartsWithOneBlankLineAndEveryValueAtZero) {
  Panel p;
  EXPECT_EQ(p.rows(), QStringList{" "});
  const std::pair<const char*, const char*> values[] = {
      {"acc_x", "X: "},  {"acc_y", "Y: "},  {"acc_z", "Z: "},  {"gyro_x", "X: "}, {"gyro_y", "Y: "},
      {"gyro_z", "Z: "}, {"mag_x", "X: "},  {"mag_y", "Y: "},  {"mag_z", "Z: "},  {"dv_x", "Vx: "},
      {"dv_y", "Vy: "},  {"dv_z", "Vz: "},  {"dq_w", "Qw: "},  {"dq_x", "Qx: "},  {"dq_y", "Qy: "},
      {"dq_z", "Qz: "},
  };
  for (auto [name, prefix] : values) {
    const std::string label = std::string(name) + "_value";
    auto* value = p.find<QLabel>(label.c_str());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QString(prefix) + "0.0") << name;
  }
  const char* labels[] = {"All Data  ", "Sent  ", "Received  ", "Warning  ", "Error  "};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p.filter(i)->text(), labels[i]);
    EXPECT_EQ(p.filter(i)->isChecked(), i == 0) << labels[i];
  }
  EXPECT_EQ(p.find<QLabel>("app_version_label")->text(), " v1.0.0 ");
  EXPECT_EQ(p.entry()->text(), "");
  EXPECT_EQ(p.entry()->placeholderText(), "Enter Serial Commands");
}

TEST(ConsolePanel, LaysOutTheBoxTheBarAndTheUpdatePlace) {
  Panel p;
  EXPECT_EQ(p.find("measurements_box")->width(), 270);
  EXPECT_EQ(p.find("console_lower_bar")->height(), 34);
  EXPECT_EQ(p.find("console_filter_divider")->size(), QSize(1, 31));
  // Entry and filter bar share the lower bar 2 : 3.
  EXPECT_NEAR(double(p.entry()->width()) / p.find("console_filter_bar")->width(), 2.0 / 3.0, 0.01);
  // Right end, left to right: divider, update button place, version.
  auto x = [&](const char* name) { return p.find(name)->mapTo(&p.panel, QPoint(0, 0)).x(); };
  EXPECT_LT(x("console_show_error"), x("console_filter_divider"));
  EXPECT_LE(x("console_filter_divider"), x("check_for_updates_button_place"));
  EXPECT_LE(x("check_for_updates_button_place"), x("app_version_label"));
  EXPECT_NE(p.find("check_for_updates_button_place")->layout(), nullptr);  // ready to take the button
  EXPECT_EQ(p.find("measurements_box")->geometry().right(), p.find("console_upper_area")->width() - 1);
}

TEST(ConsolePanel, FiltersAreExclusiveAndAClickedTickStays) {
  Panel p;
  logError(p.state.console, "Data Corrupted!\r\n");
  QTest::mouseClick(p.filter(4), Qt::LeftButton);
  EXPECT_TRUE(p.filter(4)->isChecked());
  EXPECT_FALSE(p.filter(0)->isChecked());
  EXPECT_EQ(p.state.console.filter, ConsoleFilter::error);
  EXPECT_NE(p.state.console.filter, ConsoleFilter::all);
  EXPECT_EQ(p.rows(), (QStringList{" ", "E > Data Corrupted!"}));

  QTest::mouseClick(p.filter(4), Qt::LeftButton);
  EXPECT_TRUE(p.filter(4)->isChecked());
  EXPECT_EQ(p.state.console.filter, ConsoleFilter::error);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(p.filter(i)->isChecked()) << i;

  QTest::mouseClick(p.filter(1), Qt::LeftButton);
  EXPECT_EQ(p.state.console.filter, ConsoleFilter::sent);
  EXPECT_NE(p.state.console.filter, ConsoleFilter::error);
  EXPECT_EQ(p.rows(), QStringList{" "});
}

// Every way of changing a box, not only a mouse click, applies its filter.
TEST(ConsolePanel, FilterBoxesChangedWithoutAClickApplyTheirFilter) {
  const struct {
    const char* way;
    std::function<void(QCheckBox*)> change;
  } ways[] = {
      {"setChecked", [](QCheckBox* box) { box->setChecked(!box->isChecked()); }},
      {"space key", [](QCheckBox* box) { QTest::keyClick(box, Qt::Key_Space); }},
      {"accessible toggle",
       [](QCheckBox* box) {
         QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(box);
         ASSERT_NE(a11y, nullptr);
         ASSERT_NE(a11y->actionInterface(), nullptr);
         a11y->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    Panel p;
    logError(p.state.console, "Data Corrupted!\r\n");
    way.change(p.filter(4));
    EXPECT_EQ(p.state.console.filter, ConsoleFilter::error);
    EXPECT_NE(p.state.console.filter, ConsoleFilter::all);
    EXPECT_FALSE(p.filter(0)->isChecked());
    EXPECT_EQ(p.rows(), (QStringList{" ", "E > Data Corrupted!"}));

    // Clearing the ticked box would show no list: it stays ticked.
    way.change(p.filter(4));
    EXPECT_TRUE(p.filter(4)->isChecked());
    EXPECT_EQ(p.state.console.filter, ConsoleFilter::error);
    EXPECT_EQ(p.rows(), (QStringList{" ", "E > Data Corrupted!"}));
  }
}

// The panel talking to a virtual sensor on its simulated port.
struct PanelOnSensor : Panel {
  PanelOnSensor() {
    session.link.setPortSystem(sensors);
    session.link.open("SIM1", PortConfig::link());
    state.settings.stream_mode = StreamMode::text;  // low speed, as the sensor starts
  }
  std::shared_ptr<sim::SimulatedPortSystem> sensors = std::make_shared<sim::SimulatedPortSystem>();
};

TEST(ConsolePanel, TypedLineReachesTheSensorAndShowsOnTheNextRefresh) {
  PanelOnSensor p;
  auto* timer = p.find<QTimer>("console_refresh_timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 50);

  p.panel.activateWindow();
  p.entry()->setFocus();
  p.type("$SETODR,64,64");

  const sim::SensorCounters counters = p.sensors->counters("SIM1");
  EXPECT_EQ(counters.commands_received, 1);
  ASSERT_FALSE(counters.recent_commands.empty());
  EXPECT_EQ(counters.recent_commands.back(), "$SETODR,64,64");
  // Sensor and application agree on the new rate.
  EXPECT_EQ(p.sensors->settings("SIM1").ls_divider, 64);
  EXPECT_EQ(p.state.settings.odr_divider, 64);
  EXPECT_EQ(p.state.settings.odr_label, "16 Hz");

  EXPECT_EQ(p.entry()->text(), "");
  EXPECT_TRUE(p.entry()->hasFocus());
  EXPECT_EQ(p.state.console.typed_command, "");
  QSignalSpy tick(timer, &QTimer::timeout);
  ASSERT_TRUE(tick.wait(1000));
  EXPECT_EQ(p.rows().last(), "H > $SETODR,64,64");
}

TEST(ConsolePanel, TypedLineWithABadValueNeverReachesTheSensor) {
  PanelOnSensor p;
  p.type("$SETOUTCONF,1,16");
  p.panel.refresh();
  EXPECT_EQ(p.sensors->counters("SIM1").commands_received, 0);
  EXPECT_EQ(p.rows(), QStringList{" "});
}

TEST(ConsolePanel, TypedLineWithThePortClosedIsDiscarded) {
  Panel p;
  p.type("$GETID");
  p.panel.refresh();
  EXPECT_EQ(p.entry()->text(), "");
  EXPECT_EQ(p.rows(), QStringList{" "});
  EXPECT_EQ(p.state.console.sent.size(), 1u);
}

TEST(ConsolePanel, UpAndDownWalkThroughThisRunsCommands) {
  Panel p;
  p.type("$GETID");
  p.type("$GO");
  QTest::keyClicks(p.entry(), "$ST");
  EXPECT_EQ(p.state.console.typed_command, "$ST");

  const std::pair<Qt::Key, const char*> walk[] = {
      {Qt::Key_Up, "$GO"}, {Qt::Key_Up, "$GETID"}, {Qt::Key_Up, "$GETID"},
      {Qt::Key_Down, "$GO"}, {Qt::Key_Down, "$ST"}, {Qt::Key_Down, "$ST"},
  };
  for (auto [key, text] : walk) {
    QTest::keyClick(p.entry(), key);
    EXPECT_EQ(p.entry()->text(), text);
  }
}

TEST(ConsolePanel, ValuesShowInTheDefaultNumberText) {
  Panel p;
  p.state.samples.acc_x = 12;
  p.state.samples.gyro_y = 0.25;
  p.state.samples.mag_z = 1e-7;
  p.state.samples.dq_z = -1e21;
  p.panel.refresh();
  EXPECT_EQ(p.find<QLabel>("acc_x_value")->text(), "X: 12.0");
  EXPECT_EQ(p.find<QLabel>("gyro_y_value")->text(), "Y: 0.25");
  EXPECT_EQ(p.find<QLabel>("mag_z_value")->text(), "Z: 1e-7");
  EXPECT_EQ(p.find<QLabel>("dq_z_value")->text(), "Qz: -1e+21");
}

TEST(ConsolePanel, RefreshTouchesTheLogOnlyForNewLines) {
  Panel p;
  QSignalSpy inserted(p.log()->model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(p.log()->model(), &QAbstractItemModel::dataChanged);
  QListWidgetItem* first = p.log()->item(0);

  p.panel.refresh();
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(changed.count(), 0);

  logInformation(p.state.console, "Sensor Connected.\r\n");
  p.panel.refresh();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(p.log()->item(0), first);  // the existing row is kept
  EXPECT_EQ(p.rows(), (QStringList{" ", "I > Sensor Connected."}));
}

TEST(ConsolePanel, FewLinesSitAtTheBottomEdge) {
  Panel p;
  logInformation(p.state.console, "one\r\n");
  logInformation(p.state.console, "two\r\n");
  p.panel.refresh();
  QApplication::processEvents();
  const QRect last = p.log()->visualRect(p.log()->model()->index(2, 0));
  const QPoint bottom_in_view = p.log()->viewport()->mapTo(p.log(), last.bottomLeft());
  EXPECT_NEAR(bottom_in_view.y(), p.log()->height() - 1, 2);
}

void fill(AppState& state, int lines) {
  for (int i = 0; i < lines; ++i) logInformation(state.console, "line " + std::to_string(i) + "\r\n");
}

TEST(ConsolePanel, LogStartsAtTheBottomAndFollowsNewLines) {
  Panel p;
  fill(p.state, 60);
  p.panel.refresh();
  ASSERT_GT(p.log()->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(p.log()->atBottom());

  fill(p.state, 3);
  p.panel.refresh();
  EXPECT_TRUE(p.log()->atBottom());
  EXPECT_EQ(p.rows().last(), "I > line 2");
}

TEST(ConsolePanel, ShrinkingTheViewKeepsFollowingTheNewestLine) {
  Panel p;
  fill(p.state, 60);
  p.panel.refresh();
  ASSERT_TRUE(p.log()->atBottom());
  p.panel.resize(1400, 200);
  QApplication::processEvents();
  EXPECT_TRUE(p.log()->atBottom());
  fill(p.state, 1);
  p.panel.refresh();
  EXPECT_TRUE(p.log()->atBottom());
}

TEST(ConsolePanel, ScrolledUpReaderKeepsTheirPlaceWhileLinesArrive) {
  Panel p;
  fill(p.state, 30);  // 31 lines with the first blank: room left
  p.panel.refresh();
  QScrollBar* bar = p.log()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  auto before = p.topRow();

  fill(p.state, 19);  // fills the list to 50: only appends
  p.panel.refresh();
  EXPECT_EQ(p.topRow(), before);

  bar->setValue(bar->maximum() / 2 + 3);
  before = p.topRow();
  fill(p.state, 7);  // the seven oldest lines go
  p.panel.refresh();
  ASSERT_EQ(p.state.console.all.front(), "I > line 6\r\n");
  EXPECT_EQ(p.topRow(), before);
  EXPECT_FALSE(p.log()->atBottom());
}

TEST(ConsolePanel, PlaceAtTheOldestLineMovesToTheNextOldestWhenItIsDropped) {
  Panel p;
  fill(p.state, 60);
  p.panel.refresh();
  p.log()->verticalScrollBar()->setValue(0);

  fill(p.state, 1);
  p.panel.refresh();
  EXPECT_EQ(p.log()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(p.topRow().first, "I > line 11");
}

TEST(ConsolePanel, ChoosingAnotherListStartsAtItsNewestLine) {
  Panel p;
  fill(p.state, 60);
  for (int i = 0; i < 60; ++i) logError(p.state.console, "e\r\n");
  p.panel.refresh();
  p.log()->verticalScrollBar()->setValue(0);
  QTest::mouseClick(p.filter(4), Qt::LeftButton);
  EXPECT_TRUE(p.log()->atBottom());
}

// Rows keep their drawn pictures while their lines stay: after the lines,
// the list or the sideways scroll change, a panel that drew before shows
// what a new panel drawing for the first time shows.
void logTraffic(AppState& state, int lines) {
  for (int i = 0; i < lines; ++i) {
    logReceived(state.console, "[" + std::to_string(i * 7919) + std::string(300, '8') + "]\r\n");
    logSent(state.console, "$SETODR," + std::to_string(i) + "\r\n");
  }
}

QImage firstPicture(ConsoleFilter filter, std::initializer_list<int> batches, int scroll) {
  Panel fresh;
  for (int lines : batches) logTraffic(fresh.state, lines);
  chooseConsoleFilter(fresh.state.console, filter);
  fresh.panel.refresh();
  fresh.log()->horizontalScrollBar()->setValue(scroll);
  return fresh.log()->grab().toImage();
}

// Counts the scroll bar sliders the style draws, and the grooves.
struct CountingStyle : QProxyStyle {
  CountingStyle() : QProxyStyle("Fusion") {}
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    if (control == CC_ScrollBar && (option->subControls & SC_ScrollBarSlider)) ++bars;
    if (control == CC_ScrollBar && (option->subControls & SC_ScrollBarGroove)) ++grooves;
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }
  mutable int bars = 0;
  mutable int grooves = 0;
};

// Counts the paint events a widget gets and the pixels they cover.
struct PaintSpy : QObject {
  explicit PaintSpy(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      region += static_cast<QPaintEvent*>(event)->region();
    }
    if (event->type() == QEvent::LayoutRequest) ++layouts;
    return false;
  }
  int paints = 0;
  int layouts = 0;
  QRegion region;
};

// A scroll bar is drawn by the style only when its slider, its ends or its
// size changed, and all but its slider only when its ends or size changed;
// an unchanged bar repaints from its picture. Lines of other lengths and the
// list's layouts repaint the bars on every refresh.
TEST(ConsolePanel, AnUnchangedScrollBarRepaintsWithoutTheStyle) {
  Panel p;
  logTraffic(p.state, 30);
  p.panel.refresh();
  QScrollBar* bar = p.log()->verticalScrollBar();
  CountingStyle style;
  bar->setStyle(&style);
  bar->repaint();
  ASSERT_EQ(style.bars, 1);
  ASSERT_EQ(style.grooves, 1);

  logTraffic(p.state, 3);  // the list is full: as many rows leave as come
  p.panel.refresh();
  QApplication::processEvents();
  bar->repaint();
  EXPECT_EQ(style.bars, 1);

  bar->setValue(bar->maximum() / 2);
  bar->repaint();
  EXPECT_EQ(style.bars, 2) << "the slider moved";
  bar->resize(bar->width(), bar->height() - 20);
  bar->repaint();
  EXPECT_EQ(style.bars, 3) << "the bar changed size";
  // A slider that goes back and forth between lengths, as it follows the
  // widest row, is drawn once per length.
  const int range = bar->maximum() - bar->minimum();
  for (int step : {1, 2, 3, 2, 1, 3}) {
    bar->setPageStep(range * step / 4);
    bar->repaint();
  }
  EXPECT_EQ(style.bars, 6) << "the slider took three lengths";
  EXPECT_EQ(style.grooves, 3) << "the rest of the bar stayed after the size change";
  bar->setStyle(nullptr);
}

// The picture shows what the bar draws itself: a plain bar in the same
// place, with the same range and value, looks the same on the panel.
TEST(ConsolePanel, AScrollBarFromItsPictureLooksAsAPlainOne) {
  Panel p;
  logTraffic(p.state, 30);
  p.panel.refresh();
  QWidget* upper = p.find("console_upper_area");
  for (QScrollBar* bar : {p.log()->verticalScrollBar(), p.log()->horizontalScrollBar()}) {
    bar->setValue(bar->maximum() / 3);
    const QRect place(bar->mapTo(upper, QPoint()), bar->size());
    bar->repaint();  // keeps the picture
    const QImage kept = upper->grab(place).toImage();
    // Styled as the list's own bars are.
    QScrollBar plain(bar->orientation(), bar->parentWidget());
    plain.setGeometry(bar->geometry());
    plain.setRange(bar->minimum(), bar->maximum());
    plain.setPageStep(bar->pageStep());
    plain.setValue(bar->value());
    plain.show();
    EXPECT_EQ(kept, upper->grab(place).toImage()) << bar->orientation();
  }
}

// On the panel's flat colour the rows' area paints its own background: new
// lines repaint the rows, not the panel below them as well.
TEST(ConsolePanel, NewLinesRepaintTheRowsAlone) {
  Panel p;
  fill(p.state, 60);
  p.panel.refresh();
  QApplication::processEvents();
  QWidget* upper = p.find("console_upper_area");
  const QRect rows(p.log()->viewport()->mapTo(upper, QPoint()), p.log()->viewport()->size());
  PaintSpy below(upper), view(p.log()->viewport());

  fill(p.state, 3);
  p.panel.refresh();
  QApplication::processEvents();
  ASSERT_GT(view.paints, 0);
  EXPECT_FALSE(below.region.intersects(rows)) << "the panel was painted below the rows";
  // The rows' background is the panel's colour.
  const QImage shown = upper->grab(rows).toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() - 2, 1), upper->palette().color(QPalette::Window));
}

// Following the newest line, the rows already shown move up and only the
// new rows are painted; what the screen then shows is what a full paint of
// the rows shows.
TEST(ConsolePanel, NewLinesMoveTheRowsShownAndPaintOnlyTheNewRows) {
  Panel p;
  logTraffic(p.state, 30);
  p.panel.refresh();
  QTest::qWait(30);
  QWidget* rows = p.log()->viewport();
  const std::string imu = "$IMU,0.101165,-0.102175,0.821959,524.65,-24.23,361.27,-0.91804,-0.30887,23.17\r\n";
  const std::string ori = "$ORI,50.9253,-65.4207,85.6389\r\n";
  const std::pair<const char*, std::function<void(AppState&)>> arrivals[] = {
      {"one sent and one received line", [](AppState& state) { logTraffic(state, 1); }},
      {"two of each", [](AppState& state) { logTraffic(state, 2); }},
      {"three of each", [](AppState& state) { logTraffic(state, 3); }},
      {"rows of two and three lines",
       [&](AppState& state) {
         logReceived(state.console, imu + ori);
         logReceived(state.console, imu + ori + ori);
       }},
      {"a row drawn the usual way", [](AppState& state) { logWarning(state.console, "Temperature 23 \xb0" "C\r\n"); }},
      {"a usual row above a new one",
       [&](AppState& state) {
         logWarning(state.console, "Temperature 24 \xb0" "C\r\n");
         logReceived(state.console, imu + ori);
       }},
  };
  for (const auto& [what, arrive] : arrivals) {
    const std::size_t appends = p.state.console.all.appends();
    PaintSpy painted(rows);
    arrive(p.state);
    p.panel.refresh();
    QTest::qWait(30);
    ASSERT_TRUE(p.log()->atBottom()) << what;
    // Only the new rows at the bottom are painted.
    const int new_rows = int(p.state.console.all.appends() - appends);
    int new_height = 0;
    for (int row = p.log()->count() - new_rows; row < p.log()->count(); ++row)
      new_height += p.log()->visualRect(p.log()->model()->index(row, 0)).height();
    EXPECT_GT(painted.paints, 0) << what;
    EXPECT_LE(painted.region.boundingRect().height(), new_height + 2) << what;
    const QImage screen = p.panel.screen()->grabWindow(p.panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = screen.copy(QRect(rows->mapTo(&p.panel, QPoint()), rows->size()));
    EXPECT_EQ(shown, rows->grab().toImage().convertToFormat(QImage::Format_RGB32)) << what;
  }
}

// A new value repaints its label without laying the box out again.
TEST(ConsolePanel, NewValuesLeaveTheBoxLayoutAlone) {
  Panel p;
  QWidget* box = p.find("measurements_box");
  QLabel* acc_x = p.find<QLabel>("acc_x_value");
  const QRect place = acc_x->geometry();
  p.state.samples.acc_x = 1.5;
  p.panel.refresh();
  QApplication::processEvents();
  PaintSpy spy(box);
  for (double value : {2.25, -1234.5678, 0.0}) {
    p.state.samples.acc_x = value;
    p.panel.refresh();
    QApplication::processEvents();
  }
  EXPECT_EQ(spy.layouts, 0);
  EXPECT_EQ(acc_x->text(), "X: 0.0");
  EXPECT_EQ(acc_x->geometry(), place);
}

// A value too long for its column ends in "…"; one that fits is drawn
// whole, kerned pairs and ligatures as the shaper gives them.
TEST(ConsolePanel, ValuesThatFitDrawWholeAndLongerOnesEndInAnEllipsis) {
  Panel p;
  QLabel* value = p.find<QLabel>("acc_x_value");
  const QRect r = value->contentsRect();
  const QFontMetricsF metrics(value->font());
  // The longest value that fits, and one digit more.
  QString fitting = "X: -";
  while (metrics.horizontalAdvance(fitting + "7") <= r.width()) fitting += "7";
  value->setText(QString());
  const QImage blank = value->grab().toImage();
  const QString texts[] = {"X: 0.0",       "X: -1234.5678", fitting,  fitting + "7", fitting.chopped(2) + "AV",
                           "X: AVATAR To", "X: fi ffl",     "X: 23 \u00b0C", "X: " + QString(200, 'W')};
  for (const QString& text : texts) {
    value->setText(text);
    QImage expected = blank;
    QPainter painter(&expected);
    painter.setFont(value->font());
    painter.setPen(value->palette().color(QPalette::WindowText));
    painter.drawText(r, int(value->alignment()), value->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    painter.end();
    EXPECT_EQ(value->grab().toImage(), expected) << text.toStdString();
  }
}

// Values paint the box's colour below their text themselves: new values
// repaint their labels alone, which look as they do over the box.
TEST(ConsolePanel, NewValuesRepaintTheirLabelsAloneAndLookAsOverTheBox) {
  Panel p;
  QWidget* box = p.find("measurements_box");
  p.state.samples.acc_x = 1.5;
  p.panel.refresh();
  QApplication::processEvents();
  PaintSpy below(box), label(p.find("gyro_y_value"));
  p.state.samples.acc_x = -1234.5678;
  p.state.samples.gyro_y = 0.25;
  p.panel.refresh();
  QApplication::processEvents();
  EXPECT_GT(label.paints, 0);
  EXPECT_EQ(below.paints, 0) << "the box was painted below its values";
  const QImage shown = box->grab().toImage();
  for (QLabel* value : box->findChildren<QLabel*>()) value->setAttribute(Qt::WA_OpaquePaintEvent, false);
  EXPECT_EQ(box->grab().toImage(), shown);
}

TEST(ConsolePanel, KeptRowPicturesFollowWhatTheRowsShow) {
  Panel drawn;
  logTraffic(drawn.state, 40);
  drawn.panel.refresh();
  const QImage before = drawn.log()->grab().toImage();
  EXPECT_EQ(before, firstPicture(ConsoleFilter::all, {40}, 0));

  chooseConsoleFilter(drawn.state.console, ConsoleFilter::sent);
  drawn.panel.refresh();
  EXPECT_EQ(drawn.log()->grab().toImage(), firstPicture(ConsoleFilter::sent, {40}, 0)) << "another list";

  chooseConsoleFilter(drawn.state.console, ConsoleFilter::all);
  logTraffic(drawn.state, 41);
  drawn.panel.refresh();
  const QImage moved = drawn.log()->grab().toImage();
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved, firstPicture(ConsoleFilter::all, {40, 41}, 0)) << "new lines";

  ASSERT_GT(drawn.log()->horizontalScrollBar()->maximum(), 37);
  drawn.log()->horizontalScrollBar()->setValue(37);
  const QImage scrolled = drawn.log()->grab().toImage();
  EXPECT_NE(scrolled, moved);
  EXPECT_EQ(scrolled, firstPicture(ConsoleFilter::all, {40, 41}, 37)) << "scrolled sideways";
}

// Rows drawn from the table of advances, one or several lines each, look as
// the usual item drawing makes them, sizes included.
TEST(ConsolePanel, RowsDrawnFromAdvancesMatchTheUsualItemDrawing) {
  Panel drawn;
  const std::string imu = "$IMU,0.101165,-0.102175,0.821959,524.65,-24.23,361.27,-0.91804,-0.30887,23.17\r\n";
  const std::string ori = "$ORI,50.9253,-65.4207,85.6389\r\n";
  for (int i = 0; i < 12; ++i) {
    logReceived(drawn.state.console, imu + ori);
    logReceived(drawn.state.console, imu + ori + ori);
    logReceived(drawn.state.console, "[" + std::to_string(i * 7919) + std::string(300, '8') + "]\r\n");
    logSent(drawn.state.console, "$SETODR," + std::to_string(i) + "\r\n");
    // Pairs the font kerns, and one it may join into a ligature.
    logSent(drawn.state.console, "AVATAR To Ly r. f, W.V. \"Yo\" 'T' Fa P. Te" + std::to_string(i) + "\r\n");
    logSent(drawn.state.console, "AV fi ffl To" + std::to_string(i) + "\r\n");
    logWarning(drawn.state.console, "Temperature 23 \xb0" "C\r\n");
  }
  drawn.panel.refresh();
  ConsoleLogView* log = drawn.log();
  const qsizetype two_lines = drawn.rows().indexOf(
      QString::fromLatin1("M > " + imu.substr(0, imu.size() - 2) + "\n" + ori.substr(0, ori.size() - 2)));
  ASSERT_GE(two_lines, 0);
  // Measured on arrival: drawn from the advances.
  EXPECT_TRUE(log->item(int(two_lines))->data(Qt::SizeHintRole).isValid());
  const auto pictures = [&] {
    std::vector<QImage> shown;
    for (int scroll : {0, 53}) {
      log->horizontalScrollBar()->setValue(scroll);
      for (int top : {0, log->verticalScrollBar()->maximum()}) {
        log->verticalScrollBar()->setValue(top);
        // With the panel behind: the view itself is transparent.
        shown.push_back(log->parentWidget()->grab(log->geometry()).toImage());
      }
    }
    return shown;
  };
  const std::vector<QImage> fast = pictures();
  const int width = log->horizontalScrollBar()->maximum(), height = log->verticalScrollBar()->maximum();

  log->setItemDelegate(new QStyledItemDelegate(log));
  for (int i = 0; i < log->count(); ++i) log->item(i)->setSizeHint(QSize());
  log->doItemsLayout();
  EXPECT_EQ(log->horizontalScrollBar()->maximum(), width);
  EXPECT_EQ(log->verticalScrollBar()->maximum(), height);
  const std::vector<QImage> usual = pictures();
  ASSERT_EQ(fast.size(), usual.size());
  for (std::size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i], usual[i]) << "picture " << i;
}

// Rows are measured with a kept item style, which a new font replaces.
TEST(ConsolePanel, RowsArrivingAfterAFontChangeAreMeasuredInTheNewFont) {
  Panel p;
  logTraffic(p.state, 3);
  p.panel.refresh();
  ConsoleLogView* log = p.log();
  QFont font = log->font();
  font.setPixelSize(17);
  log->setFont(font);
  logTraffic(p.state, 1);
  p.panel.refresh();
  const int last = log->count() - 1;
  const QSize measured = log->item(last)->sizeHint();
  log->setItemDelegate(new QStyledItemDelegate(log));
  log->item(last)->setSizeHint(QSize());
  const QSize usual = log->sizeHintForIndex(log->model()->index(last, 0));
  EXPECT_EQ(measured.height(), usual.height());
  EXPECT_NEAR(measured.width(), usual.width(), 2);
}

TEST(ConsolePanel, TakesThePanelPlaceInTheMainWindow) {
  DeviceSession session;
  MainWindow window(session);
  EXPECT_NE(qobject_cast<ConsolePanel*>(window.findChild<QWidget*>("console_panel")), nullptr);
}

}  // namespace
}  // namespace zirn
