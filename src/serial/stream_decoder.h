#pragma once
// The stream listener's chunks, decoded by the mode the sensor streams in.
// Owns everything that carries over between chunks: the unfinished text
// line and sample instant, the bytes of an unfinished packet, the damaged
// run being skipped, and the mode of the previous chunk.

#include "serial/binary_frame_decoder.h"
#include "serial/decoded_batch.h"
#include "serial/text_frame_decoder.h"

#include <string_view>

namespace zirn {

class StreamDecoder {
 public:
  // Decodes one chunk. `enabled` is the sensor's output configuration: it
  // tells which types make up a sample instant. In mode `none` the bytes
  // are ignored. The batch is the decoder's own and valid until the next
  // call; its console texts may be moved out.
  DecodedBatch& feed(StreamMode mode, std::string_view chunk, OutputTypeMask enabled);

  // Starts afresh, as for a stream that begins now (a port just opened, or
  // GO): nothing of an earlier stream is glued to what comes.
  void reset();

  const TextFrameDecoder& text() const { return text_; }
  const BinaryFrameDecoder& binary() const { return binary_; }

 private:
  TextFrameDecoder text_;
  BinaryFrameDecoder binary_;
  StreamMode last_mode_ = StreamMode::none;
  DecodedBatch batch_;
};

}  // namespace zirn
