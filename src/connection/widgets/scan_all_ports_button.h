#pragma once

#include <QCoroTask>
#include <QToolButton>

namespace zirn {

class DeviceSession;

// Scan All Ports: asks first, then probes every port behind a progress
// dialog. Always enabled.
class ScanAllPortsButton : public QToolButton {
  Q_OBJECT
 public:
  // `progress_dots` is the top bar's dot counter, shared by every scan.
  ScanAllPortsButton(DeviceSession& session, int& progress_dots, QWidget* parent = nullptr);

 private:
  DeviceSession& session_;
  int& progress_dots_;
};

// What pressing the button runs: the question, then the progress dialog, and
// 500 ms later the scan. The dialog closes when the scan ends, whatever
// happened in it.
QCoro::Task<> scanAllPortsPressed(DeviceSession& session, int& progress_dots, QWidget* window);

}  // namespace zirn
