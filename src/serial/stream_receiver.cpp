#include "serial/stream_receiver.h"

#include "serial/apply_decoded_batch.h"
#include "serial/output_types.h"
#include "state/app_state.h"

#include <string_view>

namespace zirn {

namespace {
StreamMode streamModeOf(long long speed_type) {
  if (speed_type == 1) return StreamMode::text;
  if (speed_type == 2) return StreamMode::binary;
  return StreamMode::none;
}
}  // namespace

void StreamReceiver::receive(const QByteArray& chunk) {
  const std::string_view bytes(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  DecodedBatch& batch =
      decoder_.feed(streamModeOf(state_.speed_type), bytes,
                    static_cast<OutputTypeMask>(maskFromOutputTypes(state_.selected_output_data_types)));
  applyDecodedBatch(state_, batch);
  if (!batch.samples.empty()) emit samplesDecoded(batch.samples);
}

}  // namespace zirn
