#pragma once
// Port work that the workflows share.

#include "serial/serial_port.h"

#include <QCoroTask>

#include <cstddef>
#include <memory>
#include <string>

namespace zirn {

struct AppState;

// A handle from the app's port system; without one, the placeholder.
std::shared_ptr<SerialPort> create_port(AppState& state, const std::string& name);  // throws PortError

// Writes `command`, then reads up to `max_bytes` within `timeout_ms`, on a
// pool thread so the window keeps drawing meanwhile. Nothing else may use
// the port until it returns. A refused write or read is raised here, on the
// awaiting thread.
QCoro::Task<std::string> exchange_off_thread(std::shared_ptr<SerialPort> port, std::string command,
                                             std::size_t max_bytes, int timeout_ms);

}  // namespace zirn
