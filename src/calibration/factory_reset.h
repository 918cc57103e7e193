#pragma once
// Returning the sensor to its factory defaults.

#include <QCoroTask>

namespace zirn {

class DeviceSession;

// "$FACTORYRESET" to the open port, unlogged; without an open port nothing.
// Whatever the sensor answers is read and dropped inside the same exchange,
// so the reset leaves no line in the console. The application learns the
// sensor's new settings at the next connection. A failing port is reported
// as the sensor's loss.
QCoro::Task<> resetToFactoryDefaults(DeviceSession& session);

}  // namespace zirn
