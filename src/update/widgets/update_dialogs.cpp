/*
 * Builds the update dialogs: a message that a coroutine waits on, and an offer with a progress
 * bar. The offer dialog downloads nothing itself: it emits signals for the user's choice, and its
 * owner reports back through showDownloading and then showProgress.
 */
#include "update/widgets/update_dialogs.h"

#include "look/dialog_buttons.h"
#include "state/workflow_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirn {

namespace {

QLabel* messageLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName("update_message");
  // Plain text shows angle brackets literally instead of reading them as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

QCoro::Task<> showUpdateMessage(QWidget* parent, const char* object_name, const QString& title, const QString& text) {
  // The parent owns the dialog and may destroy it during the wait below.
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(object_name);
  dialog->setWindowTitle(title);
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(messageLabel(text, dialog));
  column->addLayout(okButtonRow(dialog, "update_ok_button"));
  // open() returns at once; the waiting is done by the co_await.
  dialog->open();
  const std::optional<int> result = co_await signalOrGone(dialog.data(), &QDialog::finished);
  // Gone: it is being destroyed with its window and must not be touched.
  if (result) dialog->deleteLater();
}

UpdateOfferDialog::UpdateOfferDialog(const UpdateOfferTexts& texts, QWidget* parent) : QDialog(parent) {
  setObjectName(texts.objectName);
  setWindowTitle(texts.title);
  auto* column = new QVBoxLayout(this);
  column->addWidget(messageLabel(texts.message, this));
  progress_ = new QProgressBar(this);
  progress_->setObjectName("update_download_progress");
  progress_->setTextVisible(true);
  progress_->hide();
  column->addWidget(progress_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  confirm_ = answerButton(texts.confirm, texts.confirmName, colours::green, colours::lightGreen, this);
  auto* cancel = answerButton(texts.cancel, texts.cancelName, colours::red, colours::lightRed, this);
  keepConfirmOffTheKeyboard(confirm_, cancel);
  buttons->addWidget(texts.cancelFirst ? cancel : confirm_);
  buttons->addWidget(texts.cancelFirst ? confirm_ : cancel);
  column->addLayout(buttons);
  // Only passes the click on; the dialog stays open so that it can show the download.
  connect(confirm_, &QPushButton::clicked, this, &UpdateOfferDialog::installRequested);
  // `declined` goes out before reject(), so a listener knows of the button before `finished`
  // arrives. Escape calls reject() directly and emits no `declined`.
  connect(cancel, &QPushButton::clicked, this, [this] {
    emit declined();
    reject();
  });
}

void UpdateOfferDialog::showDownloading(bool downloading) {
  // Disabled during the download so that a second click cannot request another; passing false
  // enables it again for a new try.
  confirm_->setEnabled(!downloading);
  progress_->setVisible(downloading);
  // A range of 0 to 0 shows a busy bar until the first size is known.
  if (downloading) progress_->setRange(0, 0);
}

void UpdateOfferDialog::showProgress(qint64 received, qint64 total) {
  if (total <= 0) {
    progress_->setRange(0, 0);  // size unknown: a busy bar
    return;
  }
  // Kilobytes keep large installers inside the bar's int range.
  progress_->setRange(0, int(total / 1024));
  // Of 10485760 bytes, 5242880 received gives 5120 out of 10240. The smaller of the two is used
  // because QProgressBar ignores a value outside its range.
  progress_->setValue(int(std::min(received, total) / 1024));
}

}  // namespace zirn
