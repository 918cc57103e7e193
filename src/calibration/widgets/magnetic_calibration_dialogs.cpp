/*
 * Provides the three kinds of dialog a magnetic calibration shows: a start question, closing
 * messages and a progress display. The question and the messages are awaited and clean up after
 * themselves. The progress dialog is passive: its owner feeds it numbers, decides whether
 * cancelling is allowed, and must close it, since the user's attempts to do so only emit a
 * request.
 */
#include "calibration/widgets/magnetic_calibration_dialogs.h"

#include "look/dialog_buttons.h"
#include "calibration/magnetic_collection.h"
#include "calibration/widgets/calibration_question.h"
#include "state/workflow_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirn {

namespace {

const QString kTitle = "Magnetometer Calibration";

// Plain text keeps the "\r\n" line breaks in the messages, which rich text would fold into spaces.
QLabel* plainLabel(const QString& text, const char* object_name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(object_name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// Not a coroutine itself: it hands on the question's task, which owns its copy of the braced
// question.
QCoro::Task<bool> askToStartMagneticCalibration(QWidget* parent, SensorLink& link) {
  return askCalibrationQuestion(parent,
                                {"magnetic_calibration_dialog", kTitle, "Do you want to start magnetic calibration?",
                                 "Yes", "magnetic_calibration_yes_button", "No", "magnetic_calibration_no_button"},
                                &link);
}

// The texts are taken by value because the coroutine outlives the call that starts it. The
// sensor's loss is not connected here, so the message stays until it is closed.
QCoro::Task<> showMagneticCalibrationMessage(QWidget* parent, const char* object_name, QString message,
                                             QString note) {
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(object_name);
  dialog->setWindowTitle(kTitle);
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(plainLabel(message, "magnetic_calibration_message", dialog));
  if (!note.isEmpty()) column->addWidget(plainLabel(note, "magnetic_calibration_note", dialog));
  column->addLayout(okButtonRow(dialog, "magnetic_calibration_ok_button"));
  dialog->open();
  // Which way it was closed does not matter; only the presence of a result is used, to tell a
  // closed dialog from a destroyed one.
  const std::optional<int> result = co_await signalOrGone(dialog.data(), &QDialog::finished);
  // Gone: it is being destroyed with its window and must not be touched.
  if (result) dialog->deleteLater();
}

MagneticCalibrationProgressDialog::MagneticCalibrationProgressDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("magnetic_calibration_progress_dialog");
  setWindowTitle("Magnetometer Calibration in Progress");
  auto* column = new QVBoxLayout(this);
  column->addWidget(plainLabel("Rotate the device so that it will cover most of the angles in sphere.\r\n"
                               "This alert dialog will be closed when enough sensor data is collected.",
                               "magnetic_calibration_progress_message", this));
  calls_ = new QProgressBar(this);
  calls_->setObjectName("magnetic_calibration_progress_bar");
  // The bar counts calls, not samples. A call may end without a sample, so a full bar at 500 can
  // stand above "430 samples collected".
  calls_->setRange(0, MagneticSampleCollection::kCalls);
  calls_->setValue(0);
  column->addWidget(calls_);
  samples_ = plainLabel({}, "magnetic_calibration_sample_count", this);
  column->addWidget(samples_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel_ = answerButton("Cancel", "magnetic_calibration_cancel_button", colours::red, colours::lightRed, this);
  // By the mouse (or Escape) only: Enter or Space must not end the run.
  cancel_->setAutoDefault(false);
  cancel_->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  // The button shares reject() with Escape and the window's close button, so all three obey the
  // same rule.
  connect(cancel_, &QPushButton::clicked, this, &MagneticCalibrationProgressDialog::reject);
  // Needs both the bar and the label, so it comes after they are created; it gives the label its
  // first text.
  showProgress(0, 0);
}

void MagneticCalibrationProgressDialog::showProgress(int calls_made, int samples) {
  calls_->setValue(calls_made);
  samples_->setText(QString("%1 samples collected").arg(samples));
}

// The button's enabled state is the only record of whether cancelling is allowed, and reject()
// reads it from there. Disabling the button therefore blocks Escape and the close button as well.
void MagneticCalibrationProgressDialog::setCancellable(bool cancellable) { cancel_->setEnabled(cancellable); }

// Without a call to QDialog::reject() the dialog stays open, so the owner has to close it another
// way, such as accept(). Each attempt while the button is enabled emits again, so the receiver
// must cope with repeats.
void MagneticCalibrationProgressDialog::reject() {
  // The calibration decides when the dialog goes; it is told, not closed.
  if (cancel_->isEnabled()) emit cancelRequested();
}

}  // namespace zirn
