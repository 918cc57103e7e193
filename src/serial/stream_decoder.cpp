#include "serial/stream_decoder.h"

#include <chrono>

namespace zirn {

DecodedBatch& StreamDecoder::feed(StreamMode mode, std::string_view chunk, OutputTypeMask enabled) {
  batch_.clear();
  batch_.mode = mode;
  DecodeTime now;
  // What one mode left unfinished means nothing to the other: after a switch
  // it would only be glued to unrelated bytes. An instant already decoded
  // still goes out.
  if (mode != last_mode_) {
    if (last_mode_ == StreamMode::text) text_.closeInstant(now, batch_);
    if (mode == StreamMode::text) text_.reset();
    if (mode == StreamMode::binary) binary_.reset();
    last_mode_ = mode;
  }
  if (mode == StreamMode::text)
    text_.feed(chunk, enabled, now, batch_);
  else if (mode == StreamMode::binary)
    binary_.feed(chunk, enabled, now, batch_);
  return batch_;
}

void StreamDecoder::reset() {
  text_.reset();
  binary_.reset();
}

}  // namespace zirn
