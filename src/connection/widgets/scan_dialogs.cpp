/*
 * Builds the question and the progress display around a port scan. The question is a coroutine
 * that opens its dialog without blocking, then resumes when the dialog finishes or is destroyed.
 * The progress dialog drives itself from a repeating timer that rewrites its message, using a dot
 * counter owned by the caller. That counter must outlive the dialog.
 */
#include "connection/widgets/scan_dialogs.h"

#include "look/dialog_buttons.h"
#include "look/theme.h"
#include "state/workflow_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zirn {

namespace {

const QString kTitle = "Scan All Ports";

}  // namespace

QCoro::Task<bool> confirmScan(QWidget* parent) {
  // Guarded because the parent window can be destroyed, taking the dialog with it, while the
  // coroutine is suspended.
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName("scan_confirmation_dialog");
  dialog->setWindowTitle(kTitle);
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(
      "Scanning ports causes the connection to be lost with the connected device!\r\nDo you want to continue?",
      dialog);
  message->setObjectName("scan_confirmation_message");
  column->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* yes = answerButton("Yes", "scan_yes_button", colours::green, colours::lightGreen, dialog);
  auto* no = answerButton("No", "scan_no_button", colours::red, colours::lightRed, dialog);
  keepConfirmOffTheKeyboard(yes, no);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  column->addLayout(buttons);
  QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);

  // Unlike exec(), open() returns at once and starts no nested event loop; the answer arrives
  // through finished().
  dialog->open();
  const std::optional<int> result = co_await signalOrGone(dialog.data(), &QDialog::finished);
  // Gone: it is being destroyed with its window and must not be touched.
  if (result) dialog->deleteLater();
  // An empty result compares unequal to Accepted, so a destroyed dialog counts as "No", just like
  // Escape.
  co_return result == QDialog::Accepted;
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
  // Fills the label at once, which would otherwise stay blank until the first timeout after 200
  // ms.
  rebuild();
}

// Counter 3 gives "..." and leaves 1, not 0. Since 0 and 1 both give ".", the doubled single dot
// appears only when the counter starts at 0.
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
