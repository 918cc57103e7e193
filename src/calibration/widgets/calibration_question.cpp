/*
 * Builds a two-button modal dialog, suspends the caller until it is finished or destroyed, and
 * turns the outcome into a bool.
 */
#include "calibration/widgets/calibration_question.h"

#include "look/dialog_buttons.h"
#include "serial/sensor_link.h"
#include "state/workflow_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zirn {

// The question is taken by value so that the coroutine owns its copy, whatever becomes of the
// caller's.
QCoro::Task<bool> askCalibrationQuestion(QWidget* parent, CalibrationQuestion question, SensorLink* ends_on_loss) {
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(question.name);
  dialog->setWindowTitle(question.title);
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(question.text, dialog);
  message->setObjectName(QString(question.name) + "_message");
  // Keeps Qt from guessing the format and reading markup in the text as rich text.
  message->setTextFormat(Qt::PlainText);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  QPushButton* confirm =
      answerButton(question.confirm, question.confirm_name, colours::green, colours::lightGreen, dialog);
  QPushButton* cancel = answerButton(question.cancel, question.cancel_name, colours::red, colours::lightRed, dialog);
  keepConfirmOffTheKeyboard(confirm, cancel);
  buttons->addWidget(confirm);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  QObject::connect(confirm, &QPushButton::clicked, dialog.data(), &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog.data(), &QDialog::reject);
  // Loss takes the same path as the cancelling button, so the caller cannot tell the two apart.
  if (ends_on_loss) QObject::connect(ends_on_loss, &SensorLink::lost, dialog.data(), &QDialog::reject);

  // Returns at once. No events are handled between this and the wait below, so an answer cannot
  // slip past it.
  dialog->open();
  // With its window gone the question counts as declined.
  const std::optional<int> result = co_await signalOrGone(dialog.data(), &QDialog::finished);
  // Gone: it is being destroyed with its window and must not be touched.
  if (result) dialog->deleteLater();
  // An empty result compares unequal to Accepted, which makes a destroyed dialog a false.
  co_return result == QDialog::Accepted;
}

}  // namespace zirn
