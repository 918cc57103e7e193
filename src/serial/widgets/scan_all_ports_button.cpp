/*
 * A click starts a coroutine that asks for confirmation, opens a progress dialog, pauses briefly
 * and then awaits the port scan. Closing the dialog is left to a guard in the coroutine's frame,
 * which finds it through the state and not through the local pointer. The state and the dot
 * counter are held by reference throughout, so both must outlive the button and a running scan.
 */
#include "serial/widgets/scan_all_ports_button.h"

#include "app/icons.h"
#include "app/theme.h"
#include "serial/port_scan.h"
#include "serial/widgets/scan_dialogs.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

void close_progress_dialog(AppState& state) {
  // The cast gives null for a missing context or one that is no QDialog, and then nothing is
  // closed.
  if (auto* dialog = qobject_cast<QDialog*>(state.progress_dialog_context.data())) {
    dialog->accept();
    dialog->deleteLater();
  }
}

// Closes the progress dialog when the scan's frame ends, however it ends.
struct ProgressDialogCloser {
  AppState& state;
  ~ProgressDialogCloser() { close_progress_dialog(state); }
};

}  // namespace

ScanAllPortsButton::ScanAllPortsButton(AppState& state, int& progress_dots, QWidget* parent)
    : QToolButton(parent), state_(state), progress_dots_(progress_dots) {
  setObjectName("scan_all_ports_button");
  setToolTip("Scan All Ports");
  setIcon(materialIcon(icon::manage_search, qcolour(ZIRN_icon_color), 25));
  setIconSize(QSize(25, 25));
  setFixedSize(35, 35);
  setAutoRaise(true);
  QColor hovered = qcolour(ZIRN_color_6);
  hovered.setAlphaF(0.3f);
  // HexArgb keeps the 0.3 alpha in the text; the plain colour name would drop it and make the
  // hover colour opaque.
  setStyleSheet(QString("QToolButton { background-color: %1; border: none; }"
                        "QToolButton:hover { background-color: %2; }")
                    .arg(cssColour(ZIRN_color), hovered.name(QColor::HexArgb)));
  // The window is looked up at the click, since the button may be given a new parent after
  // construction.
  connect(this, &QToolButton::clicked, this, [this] { scan_all_ports_pressed(state_, progress_dots_, window()); });
}

QCoro::Task<> scan_all_ports_pressed(AppState& state, int& progress_dots, QWidget* window) {
  if (!co_await confirm_scan(window)) co_return;
  auto* progress = new ScanProgressDialog(state, progress_dots, window);
  progress->open();
  // Stands before the first wait after opening, so the dialog is also closed if the frame is
  // destroyed while suspended.
  ProgressDialogCloser closer{state};
  co_await waitFor(500ms);
  co_await port_scan(state);
}

}  // namespace zirn
