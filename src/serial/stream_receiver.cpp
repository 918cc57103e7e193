/*
 * Passes each chunk through decoder, state and signal in that order, so a slot on samplesDecoded
 * finds the batch already applied to the state.
 */
#include "serial/stream_receiver.h"

#include "serial/apply_decoded_batch.h"
#include "serial/output_types.h"
#include "state/app_state.h"

#include <string_view>

namespace zirn {

void StreamReceiver::receive(const QByteArray& chunk) {
  const std::string_view bytes(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  DecodedBatch& batch =
      decoder_.feed(state_.stream_mode, bytes,
                    static_cast<OutputTypeMask>(maskFromOutputTypes(state_.selected_output_data_types)));
  applyDecodedBatch(state_, batch);
  // The next feed clears this batch, so a slot that wants the samples for longer must copy them.
  if (!batch.samples.empty()) emit samplesDecoded(batch.samples);
}

}  // namespace zirn
