#include "serial/stream_decoder.h"

#include "serial/binary_frame_decoder.h"
#include "serial/text_frame_decoder.h"
#include "state/app_state.h"

#include <string_view>

namespace zirn {

void stream_decoder(AppState& state, const QByteArray& chunk) {
  state.sensor_connected = true;
  state.rx_chunk_length = chunk.size();

  // What one mode left unfinished means nothing to the other: after a switch
  // it would only be glued to unrelated bytes.
  if (state.speed_type != state.rx_last_speed_type) {
    if (state.speed_type == 1) state.rx_continue = false;
    if (state.speed_type == 2) {
      state.rx_binary_pending.clear();
      state.rx_skipped_bytes = 0;
    }
    state.rx_last_speed_type = state.speed_type;
  }

  const std::string_view bytes(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  if (state.speed_type == 1)
    text_frame_decoder(state, bytes);
  else if (state.speed_type == 2)
    binary_frame_decoder(state, bytes);
}

}  // namespace zirn
