#pragma once
// The magnetic calibration's dialogs: the question before it, the progress
// while it collects and solves, and the messages that end it.

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zirn {

class SensorLink;

// "Do you want to start magnetic calibration?"; true for "Yes". Losing the
// sensor meanwhile closes it, as "No".
QCoro::Task<bool> askToStartMagneticCalibration(QWidget* parent, SensorLink& link);

// A message with one green "OK", titled "Magnetometer Calibration"; ends
// when it is closed. `note`, when not empty, is a line of its own under
// the message.
QCoro::Task<> showMagneticCalibrationMessage(QWidget* parent, const char* object_name, QString message,
                                             QString note = {});

inline const char* const kConfigurationErrorDialog = "magnetic_calibration_error_dialog";
inline const char* const kCalibrationFailedDialog = "magnetic_calibration_failed_dialog";
inline const char* const kReconnectDialog = "magnetic_calibration_done_dialog";

inline const QString kConfigurationErrorText = "During configuration error occured.";
inline const QString kCalibrationFailedText =
    "Calibration failed: not enough valid sensor data was collected. Please try again.";
inline const QString kReconnectText = "Reconnect sensor to complete calibration.";

// Shown from the start of the collection until the block is sent: the
// rotating instruction, the calls made out of 500 and the samples taken.
// Only the calibration closes it; "Cancel", Escape and the window's close
// button ask it to stop (cancelRequested) while that is still allowed.
class MagneticCalibrationProgressDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MagneticCalibrationProgressDialog(QWidget* parent);

  void showProgress(int calls_made, int samples);
  // Once the block is being sent there is nothing left to cancel.
  void setCancellable(bool cancellable);
  void reject() override;

 signals:
  void cancelRequested();

 private:
  QProgressBar* calls_;
  QLabel* samples_;
  QPushButton* cancel_;
};

}  // namespace zirn
