#include "serial/serial_port.h"

#include <cerrno>

namespace zirn {

namespace {
// A stream that never delivers anything: the reader of a placeholder handle.
class SilentReader final : public PortReader {
 public:
  void listen() override {}
  void close() override { emit ended(); }
};
}  // namespace

PortError PortError::fromOsError(int os_error, const std::string& message) {
  const bool denied = os_error == EACCES || os_error == EPERM;
  return PortError(os_error, message, denied ? PortFailure::permissionDenied : PortFailure::other);
}

PortError SerialPort::openFailure() const { return PortError(-1, "could not open " + name()); }

std::shared_ptr<PortReader> PlaceholderPort::makeReader(int) { return std::make_shared<SilentReader>(); }

}  // namespace zirn
