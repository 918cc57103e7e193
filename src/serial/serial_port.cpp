#include "serial/serial_port.h"

namespace zirn {

namespace {
// A stream that never delivers anything: the reader of a placeholder handle.
class SilentReader final : public PortReader {
 public:
  void listen() override {}
  void close() override { emit ended(); }
};
}  // namespace

std::shared_ptr<PortReader> PlaceholderPort::makeReader(int) { return std::make_shared<SilentReader>(); }

}  // namespace zirn
