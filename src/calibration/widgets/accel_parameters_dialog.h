#pragma once

#include "calibration/accel_parameters_workflow.h"

#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>

#include <array>

class QPushButton;

namespace zirn {

class DeviceSession;

// One parameter's input: digits, '-' and '.' only, clipped to -1000 ... 1000
// as typed; Enter, Tab or a click elsewhere show the edited value in its
// canonical form.
class AccelParameterLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  AccelParameterLineEdit(AccelParameterInput& input, const char* object_name, const char* hint, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void redraw();
  AccelParameterInput& input_;
};

// "Accelerometer Calibration": the six parameters, Close and "Save and Send
// Calibration". Close, Escape, the window's close button and the sensor's
// loss all act as Close: the shown texts go back and nothing is sent.
class AccelParametersDialog : public QDialog {
  Q_OBJECT
 public:
  AccelParametersDialog(DeviceSession& session, QWidget* parent);

  void reject() override;

 private:
  QWidget* buildRows();
  QCoro::Task<> saveAndSend();

  DeviceSession& session_;
  AccelParameterEdit edit_;
  bool sending_ = false;
  QPushButton* close_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Opens the dialog when a sensor is connected, once a connect still reading
// is done; nothing otherwise.
QCoro::Task<> openAccelParametersDialog(DeviceSession& session, QWidget* parent);

}  // namespace zirn
