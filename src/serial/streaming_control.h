#pragma once
// GO and STOP: start and stop the sensor's data stream. The colours record
// which of the two was pressed last.

namespace zirn {

struct AppState;

void go_pressed(AppState& state);
void stop_pressed(AppState& state);
// The colours of the stopped state, without sending anything.
void show_stopped(AppState& state);

}  // namespace zirn
