/*
 * Checks what starting and stopping the stream do to a session: the graph lists, the two button
 * colours, the console log and the bytes written to a scripted port. Each test builds a session on
 * COM5, calls startStreaming or stopStreaming, and reads the results from the session's state and
 * from the port's record of writes. The state changes and the log do not depend on the port being
 * open; the writes do.
 */
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "scripted_port.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::ScriptedPort;
using testing::ScriptedPortSystem;

// A session on COM5, open unless told otherwise.
struct Streaming {
  // The body runs after the members below are built, so COM5 has already been added to the port
  // system when it is opened.
  explicit Streaming(bool open = true) {
    if (open) session.link.open("COM5");
  }
  // Members are built in the order declared: the session takes ports, and state refers into the
  // session, so this order must stay.
  std::shared_ptr<ScriptedPortSystem> ports = std::make_shared<ScriptedPortSystem>();
  std::shared_ptr<ScriptedPort> port = ports->add("COM5");
  DeviceSession session{ports};
  AppState& state = session.state;
};

// The twelve lists a start empties. The temperature list is left out because a start keeps it.
std::vector<RollingList*> graphLists(AppState& state) {
  return {&state.samples.roll_data_list, &state.samples.pitch_data_list, &state.samples.yaw_data_list, &state.samples.accX_data_list,
          &state.samples.accY_data_list, &state.samples.accZ_data_list, &state.samples.gyroX_data_list, &state.samples.gyroY_data_list,
          &state.samples.gyroZ_data_list, &state.samples.magX_data_list, &state.samples.magY_data_list, &state.samples.magZ_data_list};
}

TEST(StreamingControl, GoClearsTheGraphListsColoursAndSendsGo) {
  Streaming s;
  AppState& state = s.state;
  const auto& port = s.port;
  for (RollingList* list : graphLists(state)) list->append(3.0);
  state.samples.temperature_data_list.append(25.0);

  startStreaming(s.session);
  for (RollingList* list : graphLists(state)) EXPECT_TRUE(list->empty());
  EXPECT_EQ(state.samples.temperature_data_list.size(), 1u);
  EXPECT_EQ(state.connection.GO_color, colours::green);
  EXPECT_EQ(state.connection.STOP_color, colours::white);

  // A second start while already streaming must clear the lists and send the command again.
  state.samples.roll_data_list.append(1.0);
  startStreaming(s.session);
  EXPECT_TRUE(state.samples.roll_data_list.empty());
  EXPECT_EQ(port->writes(), (std::vector<std::string>{"$GO\r\n", "$GO\r\n"}));
  EXPECT_EQ(state.console.sent.back(), "H > $GO\r\n");
  // The start-up blank and the two commands.
  EXPECT_EQ(state.console.sent.size(), 3u);
}

TEST(StreamingControl, StopTurnsTheColoursBackAndSendsStopEvenWhenStopped) {
  Streaming s;
  AppState& state = s.state;
  const auto& port = s.port;
  startStreaming(s.session);
  stopStreaming(s.session);
  EXPECT_EQ(state.connection.GO_color, colours::white);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  stopStreaming(s.session);
  EXPECT_EQ(state.connection.GO_color, colours::white);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  EXPECT_EQ(port->writes(), (std::vector<std::string>{"$GO\r\n", "$STOP\r\n", "$STOP\r\n"}));
}

TEST(StreamingControl, WithoutAnOpenPortTheCommandsAreLoggedButNothingIsWritten) {
  Streaming s(false);
  AppState& state = s.state;
  // The port exists in the system but was not opened, so an empty record of writes shows that
  // nothing reached it.
  const auto& closed = s.port;
  state.samples.accX_data_list.append(1.0);
  startStreaming(s.session);
  EXPECT_TRUE(state.samples.accX_data_list.empty());
  EXPECT_EQ(state.connection.GO_color, colours::green);
  stopStreaming(s.session);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  EXPECT_TRUE(closed->writes().empty());
  // Guards the indexes below; entry 0 is the start-up blank.
  ASSERT_GE(state.console.all.size(), 3u);
  EXPECT_EQ(state.console.all[1], "H > $GO\r\n");
  EXPECT_EQ(state.console.all[2], "H > $STOP\r\n");
}

}  // namespace
}  // namespace zirn
