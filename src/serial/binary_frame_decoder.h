#pragma once
// High-speed stream: packets of typed little-endian float frames, found in
// the byte stream wherever the chunk boundaries fall. Bytes of a packet not
// yet complete wait for the next chunk. Each packet is one sample instant.
//
// Frame: type code t (bytes t, 0, 0, 0; t = 1 IMU, 2 ORI, 3 ROT, 4 QUAT,
// 5 DQ, 6 DV) and its payload; packet: one frame of each enabled type, in
// any order, then two bytes. Text replies to commands ("$...\r\n") may sit
// between packets; they are logged as received lines.

#include "serial/decoded_batch.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zirn {

class BinaryFrameDecoder {
 public:
  // Decodes every packet complete so far into `out`: its values and its
  // sample, one received console line with the chunk's bytes, and one error
  // line for each damaged run that begins. `enabled` tells which frame types
  // a whole packet has while the last good packet's are not known.
  void feed(std::string_view chunk, OutputTypeMask enabled, DecodeTime& now,
            DecodedBatch& out);
  // Forgets the waiting bytes and the damaged run being skipped.
  void reset();

  std::size_t waitingBytes() const { return pending_.size(); }

 private:
  bool isWholePacket(OutputTypeMask types, OutputTypeMask enabled) const;

  std::string pending_;
  std::optional<OutputTypeMask> last_types_;  // frame types of the last decoded packet
  long long skipped_ = 0;                     // length of the damaged run being skipped; 0 while in step
};

// prefix + "[36, 73, 77]\r\n": how received bytes show in the console.
std::string byteList(std::string_view bytes, std::string_view prefix = {});

}  // namespace zirn
