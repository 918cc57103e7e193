#pragma once

#include <QWidget>

namespace zirn {

class CsvLogger;
class DeviceSession;

// The app bar's one row of groups, left to right. Each subsystem builds its
// own group; the bar only places them.
class TopBar : public QWidget {
  Q_OBJECT
 public:
  TopBar(DeviceSession& session, QWidget* parent = nullptr);

  // The port scan's progress-dot counter; it carries over between scans.
  int progress_dots = 0;

  // Takes every complete sample while logging is on.
  CsvLogger& logger() const { return *logger_; }

 private:
  DeviceSession& session_;
  CsvLogger* logger_ = nullptr;
};

}  // namespace zirn
