/*
 * Waits for the session to report a refused port and answers the first report with a dialog on the
 * window. The dialog does not block, so the session's work continues while it is open, and it
 * deletes itself when closed.
 */
#include "app/port_access_notice.h"

#include "look/dialog_buttons.h"
#include "connection/device_session.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace zirn {

namespace {

void showPortAccessDialog(QWidget& window) {
  auto* dialog = new QDialog(&window);
  dialog->setObjectName("port_access_dialog");
  dialog->setWindowTitle("Serial Port Access");
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(
      "Your user cannot open serial ports. Add it to the dialout group: sudo usermod -aG dialout $USER, "
      "then log in again.",
      dialog);
  message->setObjectName("port_access_message");
  message->setTextFormat(Qt::PlainText);
  message->setWordWrap(true);
  // The command is meant to be copied into a terminal.
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(message);
  column->addLayout(okButtonRow(dialog, "port_access_ok_button"));
  QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  dialog->open();
}

}  // namespace

void explainPortAccess(DeviceSession& session, QWidget& window) {
  // The window is the context object, so the connection ends with it and the captured reference
  // stays valid. The flag lives in the stored lambda, which is why it must be mutable; a second
  // call to this function would start with a flag of its own.
  QObject::connect(&session, &DeviceSession::portAccessDenied, &window,
                   [&window, shown = false](const std::string&) mutable {
                     if (shown) return;
                     shown = true;
                     showPortAccessDialog(window);
                   });
}

}  // namespace zirn
