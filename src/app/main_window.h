#pragma once

#include <QMainWindow>

namespace zirn {

class DeviceSession;
class TopBar;

// The home screen: the app bar with the top bar, then the graph area above
// the console panel, 79 : 40. The views follow the model of the sensor
// being connected.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(DeviceSession& session, QWidget* parent = nullptr);

  TopBar* topBar() const { return top_bar_; }

 private:
  DeviceSession& session_;
  TopBar* top_bar_ = nullptr;
};

}  // namespace zirn
