#pragma once
// The Gyroscope Calibration button's run: the start question, the countdown
// the user waits out while the sensor measures, the check and its result.

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace zirn {

class DeviceSession;

// Shows one countdown button until OK is pressed, then no button while the
// check runs. Only the run closes it: Escape and the window's close button
// do nothing, as the dialog offers no way out.
class GyroCountdownDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GyroCountdownDialog(QWidget* parent);

  // The button as it is `elapsed_seconds` after it first showed.
  void showCountdown(int elapsed_seconds);
  bool okEnabled() const;
  // OK was pressed: the button goes while the check runs.
  void showChecking();
  // Closed by the run: done, or the sensor has gone (which also ends the
  // wait for OK).
  void finish();
  bool finished() const { return finished_; }

  void reject() override {}

 signals:
  // OK was pressed, or the dialog was finished before it could be.
  void answered();

 private:
  QPushButton* button_;
  bool finished_ = false;
};

// Nothing without a connected sensor.
QCoro::Task<> runGyroCalibration(DeviceSession& session, QWidget* parent);

}  // namespace zirn
