#pragma once

#include <QWidget>

#include <functional>

namespace zirn {

// Drives the main window the way a user does, so screenshots can be taken
// unattended: Scan All Ports, Yes, the first sensor found, then GO once
// `connected` says it answered, then `then_press` (a top bar button's object
// name) when it is not empty. Gives up with a line on stderr after a minute.
void startDemoStreaming(QWidget& window, std::function<bool()> connected, QString then_press = {});

}  // namespace zirn
