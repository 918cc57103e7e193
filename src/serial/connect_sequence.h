#pragma once
// Connecting to the sensor chosen in the port drop-down, the stream listener
// that follows, the one-second connection check and the loss of the link.

#include <QCoroTask>

#include <string>

namespace zirn {

struct AppState;

// The drop-down's value when the last scan found nothing.
inline const std::string kNoDeviceValue = "None";

// Runs when an entry of the port drop-down is chosen; `value` is its port
// name or "None". A sensor that does not answer properly leaves its port
// closed and an error line in the console.
QCoro::Task<> connect_sequence(AppState& state, std::string value);

// Locks or unlocks the attitude views after `device_model`.
void apply_model(AppState& state);

// Starts listening to `AHRS_port`: chunks go to the stream decoder, an error
// event to connection_lost.
void listener_default(AppState& state);

// Ends our listening to `reader` on purpose, so that nothing it still has
// queued counts as a lost connection.
void end_listener(AppState& state);

// One tick of `connection_checker`.
void connection_check(AppState& state);

// The listened reader reported an error: the sensor is gone.
void connection_lost(AppState& state);

// Identity fields and the port handle as they are with no sensor.
void forget_connection(AppState& state);

}  // namespace zirn
