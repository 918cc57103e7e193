#pragma once
// Low-speed stream: comma-separated text lines ("$IMU,…\r\n", "$ORI,…\r\n",
// …) assembled across chunks. Every complete line is decoded in arrival
// order; the unfinished tail waits for the next chunk. The lines of one
// sample instant come one per enabled type, in any order; the instant is
// complete once every enabled type came, or when a type comes round again
// (a chunk may end between two lines of one instant).

#include "serial/decoded_batch.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zirn {

class TextFrameDecoder {
 public:
  // Decodes the complete lines of what arrived so far into `out`: values,
  // completed instants, one received console line for the chunk's complete
  // lines, and one error line when any of them was damaged.
  void feed(std::string_view chunk, OutputTypeMask enabled, DecodeTime& now,
            DecodedBatch& out);
  // The instant still waiting for its last type goes out as it is.
  void closeInstant(DecodeTime& now, DecodedBatch& out);
  // Forgets the unfinished line and the open instant.
  void reset();

  const std::string& unfinishedLine() const { return tail_; }
  bool instantOpen() const { return open_count_ > 0; }

 private:
  std::string tail_;
  // The lines of the open instant, in arrival order, and their types.
  std::array<DecodedValues, 6> open_{};
  std::size_t open_count_ = 0;
  OutputTypeMask open_types_ = 0;
};

}  // namespace zirn
