/*
 * Ties the link's signals to the rest of the session: sent lines and failures go to the console,
 * received bytes to the stream, and a lost port to connectionLost.
 */
#include "connection/device_session.h"

#include "connection/connect_sequence.h"
#include "state/console_log.h"

namespace zirn {

DeviceSession::DeviceSession(std::shared_ptr<PortSystem> ports, QObject* parent)
    : QObject(parent), link(std::move(ports)), stream(state) {
  connect(&link, &SensorLink::lineSent, this, [this](const std::string& line) { logSent(state, line); });
  connect(&link, &SensorLink::writeFailed, this,
          [this](const std::string& line, const std::string& message, Echo echo) {
            // The line is logged before the error, so the console shows which command failed.
            if (echo == Echo::logged) logSent(state, line);
            logError(state, "Port error: " + message + "\r\n");
          });
  connect(&link, &SensorLink::chunkReceived, &stream, &StreamReceiver::receive);
  connect(&link, &SensorLink::lost, this, [this] { connectionLost(*this); });
}

}  // namespace zirn
