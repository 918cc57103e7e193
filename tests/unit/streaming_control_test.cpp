#include "scripted_port.h"
#include "serial/streaming_control.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::ScriptedPort;

std::vector<RollingList*> graphLists(AppState& s) {
  return {&s.roll_data_list, &s.pitch_data_list, &s.yaw_data_list, &s.accX_data_list,
          &s.accY_data_list, &s.accZ_data_list, &s.gyroX_data_list, &s.gyroY_data_list,
          &s.gyroZ_data_list, &s.magX_data_list, &s.magY_data_list, &s.magZ_data_list};
}

TEST(StreamingControl, GoClearsTheGraphListsColoursAndSendsGo) {
  AppState state;
  auto port = std::make_shared<ScriptedPort>("COM5");
  port->open();
  state.AHRS_port = port;
  for (RollingList* list : graphLists(state)) list->append(3.0);
  state.temperature_data_list.append(25.0);

  go_pressed(state);
  for (RollingList* list : graphLists(state)) EXPECT_TRUE(list->empty());
  EXPECT_EQ(state.temperature_data_list.size(), 1u);
  EXPECT_EQ(state.GO_color, colours::green);
  EXPECT_EQ(state.STOP_color, colours::white);

  state.roll_data_list.append(1.0);
  go_pressed(state);
  EXPECT_TRUE(state.roll_data_list.empty());
  EXPECT_EQ(port->writes(), (std::vector<std::string>{"$GO\r\n", "$GO\r\n"}));
  EXPECT_EQ(state.Console_data_sent.back(), "H > $GO\r\n");
  EXPECT_EQ(state.Console_data_sent.size(), 3u);
}

TEST(StreamingControl, StopTurnsTheColoursBackAndSendsStopEvenWhenStopped) {
  AppState state;
  auto port = std::make_shared<ScriptedPort>("COM5");
  port->open();
  state.AHRS_port = port;
  go_pressed(state);
  stop_pressed(state);
  EXPECT_EQ(state.GO_color, colours::white);
  EXPECT_EQ(state.STOP_color, colours::red);
  stop_pressed(state);
  EXPECT_EQ(state.GO_color, colours::white);
  EXPECT_EQ(state.STOP_color, colours::red);
  EXPECT_EQ(port->writes(), (std::vector<std::string>{"$GO\r\n", "$STOP\r\n", "$STOP\r\n"}));
}

TEST(StreamingControl, WithoutAnOpenPortTheCommandsAreLoggedButNothingIsWritten) {
  AppState state;
  auto closed = std::make_shared<ScriptedPort>("COM5");
  state.AHRS_port = closed;
  state.accX_data_list.append(1.0);
  go_pressed(state);
  EXPECT_TRUE(state.accX_data_list.empty());
  EXPECT_EQ(state.GO_color, colours::green);
  stop_pressed(state);
  EXPECT_EQ(state.STOP_color, colours::red);
  EXPECT_TRUE(closed->writes().empty());
  ASSERT_GE(state.Console_data_all.size(), 3u);
  EXPECT_EQ(state.Console_data_all[1], "H > $GO\r\n");
  EXPECT_EQ(state.Console_data_all[2], "H > $STOP\r\n");
}

}  // namespace
}  // namespace zirn
