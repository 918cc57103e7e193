#include "connection/streaming_control.h"

#include "connection/device_session.h"
#include "serial/sensor_commands.h"
#include "state/app_state.h"

namespace zirn {

void startStreaming(DeviceSession& session) {
  AppState& state = session.state;
  state.samples.resetRollingLists();
  state.connection.GO_color = colours::green;
  state.connection.STOP_color = colours::white;
  // A line cut off before STOP would be glued to the first one after GO.
  session.stream.reset();
  session.link.send(goCommand());
}

void stopStreaming(DeviceSession& session) {
  showStopped(session.state.connection);
  session.link.send(stopCommand());
}

void showStopped(ConnectionState& connection) {
  connection.GO_color = colours::white;
  connection.STOP_color = colours::red;
}

}  // namespace zirn
