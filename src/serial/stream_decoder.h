#pragma once

#include <QByteArray>

namespace zirn {

struct AppState;

// Takes every chunk the stream listener receives, in arrival order.
void stream_decoder(AppState& state, const QByteArray& chunk);

}  // namespace zirn
