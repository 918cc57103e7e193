#pragma once
// Probes every serial port for a supported sensor and fills the port
// drop-down with the ones found. Ends any current connection first.

#include <QCoroTask>

namespace zirn {

class DeviceSession;

// The scan itself, up to and including its last pause; closing the progress
// dialog is left to the caller. Port errors never end it early: a port that
// refuses a write or read is passed over like one that does not answer.
QCoro::Task<> scanPorts(DeviceSession& session);

}  // namespace zirn
