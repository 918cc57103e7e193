#pragma once

#include <QMainWindow>

namespace zirn {

class DeviceSession;
class TopBarHomePage;

// The home screen: the app bar with the top bar, then the graph area above
// the console panel, 79 : 40. The views follow the model of the sensor
// being connected.
class ZirnGUI : public QMainWindow {
  Q_OBJECT
 public:
  explicit ZirnGUI(DeviceSession& session, QWidget* parent = nullptr);

  TopBarHomePage* topBar() const { return top_bar_; }

 private:
  DeviceSession& session_;
  TopBarHomePage* top_bar_ = nullptr;
};

}  // namespace zirn
