#pragma once
// Where every chunk the stream listener receives goes.

#include <QByteArray>

namespace zirn {

struct AppState;

// Marks the sensor connected, records the chunk's length and hands the bytes
// to the text decoder (speed_type 1) or the binary decoder (speed_type 2);
// any other speed_type ignores them. The port is never flushed here: that
// would throw away bytes already on their way, and a command being sent.
void stream_decoder(AppState& state, const QByteArray& chunk);

}  // namespace zirn
