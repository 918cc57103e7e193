#pragma once
// High-speed stream: packets of typed little-endian float frames, found in
// the byte stream wherever the chunk boundaries fall. Bytes of a packet not
// yet complete wait in rx_binary_pending for the next chunk.
//
// Frame: type code t (bytes t, 0, 0, 0; t = 1 IMU, 2 ORI, 3 ROT, 4 QUAT,
// 5 DQ, 6 DV) and its payload; packet: frames in increasing type order, then
// two bytes.

#include <cstddef>
#include <string_view>

namespace zirn {

struct AppState;

struct BinaryDecodeResult {
  std::size_t packets = 0;
  std::size_t samples = 0;  // packets holding an IMU or ORI frame
  bool corrupted = false;   // a skipped run began; "E > Data Corrupted!\r\n" was logged
};

BinaryDecodeResult binary_frame_decoder(AppState& state, std::string_view chunk);

}  // namespace zirn
