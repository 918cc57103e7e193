#pragma once
// The calibration group's questions: a modal dialog with a text, a green
// confirming and a red cancelling button, opened and awaited.

#include <QCoroTask>
#include <QString>

class QWidget;

namespace zirn {

class SensorLink;

struct CalibrationQuestion {
  const char* name;  // object names of the dialog and of its buttons
  QString title;
  QString text;
  QString confirm;
  const char* confirm_name;
  QString cancel;
  const char* cancel_name;
};

// True when the confirming button was pressed. Any other way out (the
// cancelling button, Escape, the window's close button) is false; so is the
// sensor's loss when `ends_on_loss` is given, which closes the question.
QCoro::Task<bool> askCalibrationQuestion(QWidget* parent, CalibrationQuestion question,
                                         SensorLink* ends_on_loss = nullptr);

}  // namespace zirn
