#pragma once
// Low-speed stream: comma-separated text lines ("$IMU,…\r\n", "$ORI,…\r\n",
// …) assembled across chunks. Every complete line is decoded in arrival
// order; the unfinished tail waits for the next chunk. The lines of one
// sample instant come one per enabled type, in an order of the sensor's;
// the instant is complete once every enabled type came, or when a type comes
// round again (a chunk may end between two lines of one instant). Once most
// chunks are seen to begin with one type, that type also begins an instant,
// so a line lost from an instant does not shift the pairing of those after.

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
  void countChunkStart(std::size_t type);

  // The lines of the open instant, in arrival order, and their types.
  std::array<DecodedValues, 6> open_{};
  std::size_t open_count_ = 0;
  OutputTypeMask open_types_ = 0;
  // Per type, how many chunks began with one of its lines.
  std::array<unsigned, 6> chunk_starts_{};
  // The type that begins an instant once it clearly leads those counts.
  static constexpr std::size_t kNoType = 6;
  std::size_t leading_type_ = kNoType;
};

}  // namespace zirn
