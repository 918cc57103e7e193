#include "connection/widgets/scan_dialogs.h"

#include "app/dialog_buttons.h"
#include "app/theme.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace zirn {

namespace {

const QString kTitle = "Scan All Ports";

}  // namespace

QCoro::Task<bool> confirmScan(QWidget* parent) {
  return askYesNo(parent, {"scan_confirmation_dialog", kTitle,
                           "Scanning ports causes the connection to be lost with the connected device!\r\n"
                           "Do you want to continue?",
                           "scan_confirmation_message", "scan_yes_button", "scan_no_button"});
}

ScanProgressDialog::ScanProgressDialog(int& progress_dots, QWidget* parent)
    : QDialog(parent), progress_dots_(progress_dots) {
  setObjectName("scan_progress_dialog");
  setWindowTitle(kTitle);
  auto* column = new QVBoxLayout(this);
  message_ = new QLabel(this);
  message_->setObjectName("scan_progress_message");
  message_->setMinimumWidth(420);
  column->addWidget(message_);
  rebuild_timer_ = new QTimer(this);
  connect(rebuild_timer_, &QTimer::timeout, this, &ScanProgressDialog::rebuild);
  rebuild_timer_->start(200);
  rebuild();
}

QString ScanProgressDialog::nextDots(int& c) {
  QString dots;
  if (c == 3) {
    dots = "...";
    c = 0;
  } else {
    dots = c == 2 ? ".." : ".";
  }
  ++c;
  return dots;
}

void ScanProgressDialog::rebuild() {
  message_->setText("All ports are scanning please wait" + nextDots(progress_dots_) +
                    "\r\nThis alert dialog will be closed when all the ports scanned.");
}

}  // namespace zirn
