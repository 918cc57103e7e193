/*
 * Runs a port scan from a flat icon button, as one coroutine started by each click. The question
 * is awaited first, and a refusal ends the coroutine before anything else opens. After a yes, the
 * waits hand control back to the event loop, which lets the progress dialog paint and move its
 * dots. The session and the dot counter are held by reference, so both must outlive the button.
 */
#include "connection/widgets/scan_all_ports_button.h"

#include "look/icons.h"
#include "look/theme.h"
#include "connection/port_scan.h"
#include "connection/widgets/scan_dialogs.h"
#include "connection/device_session.h"
#include "state/workflow_wait.h"

#include <QPointer>

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

// Closes the progress dialog when the scan's frame ends, however it ends.
struct ProgressDialogCloser {
  // Becomes null if the window destroys the dialog during the scan; the destructor then leaves it
  // alone.
  QPointer<QDialog> dialog;
  ~ProgressDialogCloser() {
    if (!dialog) return;
    // accept() is needed here because ScanProgressDialog overrides reject() to do nothing.
    dialog->accept();
    dialog->deleteLater();
  }
};

}  // namespace

ScanAllPortsButton::ScanAllPortsButton(DeviceSession& session, int& progress_dots, QWidget* parent)
    : QToolButton(parent), session_(session), progress_dots_(progress_dots) {
  setObjectName("scan_all_ports_button");
  setToolTip("Scan All Ports");
  setIcon(materialIcon(icon::manage_search, qcolour(ZIRN_icon_color), 25));
  setIconSize(QSize(25, 25));
  setFixedSize(35, 35);
  setAutoRaise(true);
  QColor hovered = qcolour(ZIRN_color_6);
  hovered.setAlphaF(0.3f);
  setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                        "QToolButton:hover { background-color: %2; }")
                    .arg(cssColour(ZIRN_color), hovered.name(QColor::HexArgb)));
  connect(this, &QToolButton::clicked, this, [this] { scanAllPortsPressed(session_, progress_dots_, window()); });
}

QCoro::Task<> scanAllPortsPressed(DeviceSession& session, int& progress_dots, QWidget* window) {
  if (!co_await confirmScan(window)) co_return;
  auto* progress = new ScanProgressDialog(progress_dots, window);
  progress->open();
  // Declared ahead of both waits, so its destructor also runs when one of them throws.
  ProgressDialogCloser closer{progress};
  co_await waitFor(500ms);
  co_await scanPorts(session);
}

}  // namespace zirn
