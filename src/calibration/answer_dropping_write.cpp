/*
 * Sends a command, discards the reply, and turns a PortError into a flag so that the loss is
 * reported only after the port has been given back.
 */
#include "calibration/answer_dropping_write.h"

#include "connection/connect_sequence.h"
#include "connection/device_session.h"

namespace zirn {

QCoro::Task<bool> writeDroppingAnswer(LinkSection& section, std::string command, std::size_t max_bytes,
                                      int timeout_ms) {
  try {
    section.write(command);
    co_await section.read(max_bytes, timeout_ms);
  } catch (const PortError&) {
    co_return false;
  }
  // The read's result is ignored, so true means that no PortError was thrown, not that the sensor
  // answered.
  co_return true;
}

QCoro::Task<> writeAloneDroppingAnswer(DeviceSession& session, std::string command, std::size_t max_bytes,
                                       int timeout_ms) {
  if (!session.link.isOpen()) co_return;
  LinkSection section = co_await session.link.exclusive();
  const bool written = co_await writeDroppingAnswer(section, std::move(command), max_bytes, timeout_ms);
  // Ended before the report, so connectionLost does not run while this exchange still holds the
  // port.
  section.end();
  if (!written) reportLostDuringExchange(session);
}

void reportLostDuringExchange(DeviceSession& session) {
  if (session.link.isOpen()) connectionLost(session);
}

}  // namespace zirn
