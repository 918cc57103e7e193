#pragma once

#include <QMainWindow>

namespace zirn {

struct AppState;
class TopBarHomePage;

// The home screen: the app bar with the top bar, then the graph area above
// the console panel, 79 : 40.
class ZirnGUI : public QMainWindow {
  Q_OBJECT
 public:
  explicit ZirnGUI(AppState& state, QWidget* parent = nullptr);

  TopBarHomePage* topBar() const { return top_bar_; }

 private:
  AppState& state_;
  TopBarHomePage* top_bar_ = nullptr;
};

}  // namespace zirn
