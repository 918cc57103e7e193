/*
 * Clicks the GO and STOP buttons in a real main window and checks their icons, the commands
 * written to the port and the received rate beside them. A scripted port system stands in for the
 * hardware and records what is written. Sensor data does not come through that port: the tests
 * hand text straight to the session's stream. The button colours live in the shared state, which
 * the icons follow whether a click or other code changed it.
 */
#include "app/main_window.h"
#include "connection/device_session.h"
#include "scripted_port.h"
#include "state/app_state.h"
#include "state/stream_mode.h"
#include "top_bar_driver.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zirn {
namespace {

class GoAndStop : public ::testing::Test {
 protected:
  GoAndStop() {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    go = testing::button(window, "GO_button");
    stop = testing::button(window, "STOP_button");
  }

  // The order of the members is the order they need each other in: the session takes the ports,
  // state refers into the session, and the window uses the session. Destruction runs backwards, so
  // the window goes first.
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
  QAbstractButton* go = nullptr;
  QAbstractButton* stop = nullptr;
};

TEST_F(GoAndStop, TheGroupShowsItsCaptionAndTwoSmallButtons) {
  auto* group = window.findChild<QWidget*>("GO_and_STOP_container");
  // Stops the test here if a widget is missing, since the lines below dereference all three.
  ASSERT_TRUE(group && go && stop);
  EXPECT_TRUE(group->isAncestorOf(go));
  EXPECT_EQ(group->findChild<QLabel*>("GO_and_STOP_caption")->text(), "Go / Stop");
  EXPECT_LT(go->x(), stop->x());
  EXPECT_EQ(go->size(), QSize(35, 35));
  EXPECT_EQ(stop->size(), QSize(35, 35));
  EXPECT_EQ(go->toolTip(), "GO");
  EXPECT_EQ(stop->toolTip(), "STOP");
  // No port is open in this test, and both buttons are enabled all the same.
  EXPECT_TRUE(go->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::red));
}

TEST_F(GoAndStop, GoTurnsGreenAndStartsTheStreamStopTurnsItBack) {
  auto sensor = ports->add("COM5");
  // The port has to be open before the click for the command to reach the recorded writes.
  session.link.open("COM5");
  // A leftover sample, so that the empty list after the click shows that GO cleared it.
  state.samples.gyroY_data_list.append(2.0);

  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_TRUE(state.samples.gyroY_data_list.empty());
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::green));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::white));
  EXPECT_EQ(sensor->writes(), std::vector<std::string>{"$GO\r\n"});

  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::red));
  EXPECT_EQ(sensor->writes(), (std::vector<std::string>{"$GO\r\n", "$STOP\r\n"}));
}

TEST_F(GoAndStop, IconsFollowColoursSetElsewhere) {
  state.connection.GO_color = colours::green;
  state.connection.STOP_color = colours::white;
  // No click happens here, so the icon changes at some later refresh and has to be waited for.
  // STOP is checked without a wait of its own: both icons must change together.
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::iconColour(go) == QColor::fromRgba(colours::green); }));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::white));
}

// Beside the buttons: samples per second while streaming, marked red after
// two seconds without one, blank when stopped.
TEST_F(GoAndStop, TheReceivedRateShowsAndMarksASilentSensor) {
  auto sensor = ports->add("COM5");
  session.link.open("COM5");
  // The lines fed below are text, so the stream has to read them as text.
  state.settings.stream_mode = StreamMode::text;
  auto* rate = window.findChild<QLabel*>("received_rate_label");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->text(), "");

  QTest::mouseClick(go, Qt::LeftButton);
  // Wait for the first reading, then send a hundred samples within the next
  // second. On a loaded machine a late tick spreads them over more than one
  // period, and the period after a late tick is shorter than a second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rate->text() == "0/s"; }, 3000));
  // An $IMU line and the $ORI line after it count as one sample, so the loop makes 100 samples,
  // not 200.
  for (int i = 0; i < 100; ++i) session.stream.receive("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,1,2,3\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return rate->text() != "0/s"; }, 3000));
  ASSERT_TRUE(rate->text().endsWith("/s"));
  const int per_second = rate->text().chopped(2).toInt();
  // The bounds leave room for uneven ticks: 100 samples counted over 0.8 s read 125/s, and over 2
  // s they read 50/s.
  EXPECT_LE(per_second, 125);
  EXPECT_GE(per_second, 50);
  EXPECT_FALSE(rate->property("silent").toBool());

  ASSERT_TRUE(QTest::qWaitFor([&] { return rate->property("silent").toBool(); }, 4000));
  EXPECT_EQ(rate->text(), "0/s");
  EXPECT_EQ(rate->toolTip(), "No data received for 2 s");

  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rate->text().isEmpty(); }, 3000));
  EXPECT_FALSE(rate->property("silent").toBool());
}

// A line cut off when the stream stopped is not glued to the first line
// after GO.
TEST_F(GoAndStop, GoForgetsTheUnfinishedLineOfTheLastStream) {
  auto sensor = ports->add("COM5");
  session.link.open("COM5");
  state.settings.stream_mode = StreamMode::text;
  // The $ORI line lacks its last value and its line ending, so it waits as a fragment. If GO kept
  // it, the next text would continue it as "$ORI,1,2$IMU,1,…" and spoil both lines.
  session.stream.receive("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,1,2");
  // Counted after the fragment arrived, so only an error caused by what follows GO can change it.
  const std::size_t errors = state.console.error.appends();
  QTest::mouseClick(go, Qt::LeftButton);
  session.stream.receive("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,4,5,6\r\n");
  EXPECT_EQ(state.console.error.appends(), errors);
  EXPECT_EQ(state.samples.roll, 4.0);
  // A single entry: GO also dropped whatever the earlier text had put into the list.
  EXPECT_EQ(state.samples.roll_data_list.toVector(), std::vector<double>{4.0});
}

}  // namespace
}  // namespace zirn
