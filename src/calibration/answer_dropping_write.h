#pragma once
// Commands whose answer the calibration workflows read only to drop it
// ("$SAVECAL", "$FACTORYRESET"), so it never reaches the console. The stream
// listener, paused while such an exchange has the port, cannot see the port
// fail, so the exchange reports the loss itself, once.

#include <QCoroTask>

#include <cstddef>
#include <string>

namespace zirn {

class DeviceSession;
class LinkSection;

// Inside a section: false when the port failed.
QCoro::Task<bool> writeDroppingAnswer(LinkSection& section, std::string command, std::size_t max_bytes,
                                      int timeout_ms);

// In a section of its own; nothing without an open port. A failing port is
// the sensor's loss.
QCoro::Task<> writeAloneDroppingAnswer(DeviceSession& session, std::string command, std::size_t max_bytes,
                                       int timeout_ms);

// The sensor is gone, as when the listener reports it; nothing when the
// link was closed meanwhile (the loss is already known).
void reportLostDuringExchange(DeviceSession& session);

}  // namespace zirn
