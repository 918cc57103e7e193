#include "serial/stream_receiver.h"

#include "serial/stream_decoder.h"

namespace zirn {

void StreamReceiver::receive(const QByteArray& chunk) { stream_decoder(state_, chunk); }

}  // namespace zirn
