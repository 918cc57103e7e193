#include "app/main_window.h"
#include "connection/device_session.h"
#include "scripted_port.h"
#include "state/app_state.h"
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

  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
  QAbstractButton* go = nullptr;
  QAbstractButton* stop = nullptr;
};

TEST_F(GoAndStop, TheGroupShowsItsCaptionAndTwoSmallButtons) {
  auto* group = window.findChild<QWidget*>("GO_and_STOP_container");
  ASSERT_TRUE(group && go && stop);
  EXPECT_TRUE(group->isAncestorOf(go));
  EXPECT_EQ(group->findChild<QLabel*>()->text(), "Go / Stop");
  EXPECT_LT(go->x(), stop->x());
  EXPECT_EQ(go->size(), QSize(35, 35));
  EXPECT_EQ(stop->size(), QSize(35, 35));
  EXPECT_EQ(go->toolTip(), "GO");
  EXPECT_EQ(stop->toolTip(), "STOP");
  EXPECT_TRUE(go->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::red));
}

TEST_F(GoAndStop, GoTurnsGreenAndStartsTheStreamStopTurnsItBack) {
  auto sensor = ports->add("COM5");
  session.link.open("COM5");
  state.gyroY_data_list.append(2.0);

  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_TRUE(state.gyroY_data_list.empty());
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::green));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::white));
  EXPECT_EQ(sensor->writes(), std::vector<std::string>{"$GO\r\n"});

  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::red));
  EXPECT_EQ(sensor->writes(), (std::vector<std::string>{"$GO\r\n", "$STOP\r\n"}));
}

TEST_F(GoAndStop, IconsFollowColoursSetElsewhere) {
  state.GO_color = colours::green;
  state.STOP_color = colours::white;
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::iconColour(go) == QColor::fromRgba(colours::green); }));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::white));
}

}  // namespace
}  // namespace zirn
