// Stands in until the text and binary decoders arrive: it only records that
// the sensor is talking.
#include "serial/stream_decoder.h"

#include "state/app_state.h"

namespace zirn {

void stream_decoder(AppState& state, const QByteArray& chunk) {
  state.sensor_connected = true;
  state.rx_chunk_length = chunk.size();
}

}  // namespace zirn
