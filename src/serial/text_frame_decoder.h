#pragma once
// Low-speed stream: comma-separated text lines ("$ORI,…\r\n", "$IMU,…\r\n", …)
// assembled across chunks. Every complete line is decoded in arrival order;
// the unfinished tail waits in rx_text for the next chunk.

#include <cstddef>
#include <string_view>

namespace zirn {

struct AppState;

struct TextDecodeResult {
  std::size_t samples = 0;  // sample_hook occasions (IMU lines, or ORI ones while IMU is off)
  bool corrupted = false;   // "E > Data Corrupted!\r\n" was logged for this chunk
};

TextDecodeResult text_frame_decoder(AppState& state, std::string_view chunk);

}  // namespace zirn
