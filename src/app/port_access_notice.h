#pragma once
// Tells the user how to get access to serial ports when the system refused
// to open one: once per run, next to the console's error line.

class QWidget;

namespace zirn {

class DeviceSession;

// From now on the first port the session is refused access to opens the
// explanation on `window`; later refusals show nothing more.
void explainPortAccess(DeviceSession& session, QWidget& window);

}  // namespace zirn
