#pragma once

#include <QWidget>

#include <functional>

namespace zirn {

// Drives the main window the way a user does, so screenshots can be taken
// unattended: Scan All Ports, Yes, the first sensor found, then GO once
// `connected` says it answered. Gives up with a line on stderr after a
// minute.
void startDemoStreaming(QWidget& window, std::function<bool()> connected);

}  // namespace zirn
