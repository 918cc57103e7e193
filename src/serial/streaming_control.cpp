/*
 * Both presses change the state first and hand over the command last; GO also resets the rolling
 * lists before its command can bring new samples.
 */
#include "serial/streaming_control.h"

#include "console/console_log.h"
#include "state/app_state.h"

namespace zirn {

void go_pressed(AppState& state) {
  state.resetRollingLists();
  state.GO_color = colours::green;
  state.STOP_color = colours::white;
  serial_command_sender_show_list_adder(state, "$GO\r\n");
}

void stop_pressed(AppState& state) {
  show_stopped(state);
  serial_command_sender_show_list_adder(state, "$STOP\r\n");
}

void show_stopped(AppState& state) {
  state.GO_color = colours::white;
  state.STOP_color = colours::red;
}

}  // namespace zirn
