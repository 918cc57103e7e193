/*
 * Runs the gyroscope calibration as one coroutine: ask, start, count down, wait for OK, check,
 * close. The countdown dialog holds no timer of its own; the coroutine advances it second by
 * second and reads back from its button whether OK may be pressed. Loss of the sensor calls
 * finish() on the dialog, and the coroutine learns of it from finished() after each wait in which
 * the dialog is up, before the check.
 */
#include "calibration/widgets/gyro_calibration_flow.h"

#include "look/theme.h"
#include "calibration/gyro_calibration_check.h"
#include "calibration/gyro_calibration_workflow.h"
#include "calibration/widgets/calibration_question.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

const QString kTitle = "Gyroscope Calibration";

QString countdownStyle(Colour background) {
  return QString("QPushButton { color: white; background-color: %1; border: none;"
                 " padding: 6px 18px; border-radius: 3px; }")
      .arg(cssColour(background));
}

}  // namespace

GyroCountdownDialog::GyroCountdownDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("gyroscope_calibration_countdown_dialog");
  setWindowTitle(kTitle);
  auto* column = new QVBoxLayout(this);
  auto* message = new QLabel(
      "Hold divice without any kind of movement wait 6 seconds and click 'OK' button.\r\n"
      "After click system will check whether calibration success or not!",
      this);
  message->setObjectName("gyroscope_calibration_countdown_message");
  message->setTextFormat(Qt::PlainText);
  column->addWidget(message);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  button_ = new QPushButton(this);
  button_->setObjectName("gyroscope_calibration_countdown_button");
  row->addWidget(button_);
  column->addLayout(row);
  connect(button_, &QPushButton::clicked, this, &GyroCountdownDialog::answered);
  showCountdown(0);
}

// Text and enabled state come from countdownButton(); the colour follows the enabled state. The
// run's loop ends on that same state through okEnabled().
void GyroCountdownDialog::showCountdown(int elapsed_seconds) {
  const CountdownButton shown = countdownButton(elapsed_seconds);
  button_->setText(QString::fromStdString(shown.text));
  button_->setEnabled(shown.enabled);
  button_->setStyleSheet(countdownStyle(shown.enabled ? colours::green : colours::red));
}

bool GyroCountdownDialog::okEnabled() const { return button_->isEnabled(); }

void GyroCountdownDialog::showChecking() { button_->hide(); }

// May be called by both the sensor's loss and the run itself, so a second call does nothing.
// finished_ is set before answered() is emitted, because the code waiting on that signal uses it
// to tell a loss from an OK press. done() closes the dialog without reject(), which is overridden
// to do nothing, and deleteLater() leaves the object readable for whoever the signal wakes.
void GyroCountdownDialog::finish() {
  if (finished_) return;
  finished_ = true;
  done(QDialog::Accepted);
  emit answered();
  deleteLater();
}

QCoro::Task<> runGyroCalibration(DeviceSession& session, QWidget* parent) {
  if (!session.state.connection.sensor_connected) co_return;
  // Named, not a temporary inside the co_await: GCC 12 destroys such
  // temporaries twice.
  const CalibrationQuestion question{"gyroscope_calibration_start_dialog", kTitle,
                                     "Hold device without any kind of movement and click start to begin calibration.",
                                     "Start", "gyroscope_calibration_start_button", "Close",
                                     "gyroscope_calibration_close_button"};
  const bool start = co_await askCalibrationQuestion(parent, question, &session.link);
  if (!start) co_return;

  // Started before the dialog is built, so the countdown runs while the sensor is measuring.
  startGyroCalibration(session);
  QPointer<GyroCountdownDialog> dialog = new GyroCountdownDialog(parent);
  // With the sensor gone there is nothing left to wait for.
  QObject::connect(&session.link, &SensorLink::lost, dialog.data(), &GyroCountdownDialog::finish);
  dialog->open();
  // The constructor has already shown second 0. Here second is the number of one-second waits
  // completed, so after the third wait the button is drawn for 3 elapsed seconds.
  for (int second = 1; !dialog->okEnabled(); ++second) {
    // A failed wait returns before the dialog is read, as it may no longer exist.
    if (!co_await waitFor(1s, *dialog) || dialog->finished()) co_return;
    dialog->showCountdown(second);
  }
  // answered() is emitted for an OK press and by finish() alike; finished() separates them, so a
  // lost sensor does not lead on to the check.
  if (!co_await signalOrGone(dialog.data(), &GyroCountdownDialog::answered) || !dialog || dialog->finished())
    co_return;
  dialog->showChecking();
  co_await checkGyroCalibration(session);
  // The dialog may have been finished or destroyed during the check; the pointer covers the one
  // and finish()'s own guard the other.
  if (dialog) dialog->finish();
}

}  // namespace zirn
