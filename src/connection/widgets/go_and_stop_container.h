#pragma once

#include "state/colors.h"

#include <QToolButton>
#include <QWidget>

namespace zirn {

class DeviceSession;

// One of the two streaming buttons: its icon takes its colour from AppState.
class StreamingButton : public QToolButton {
  Q_OBJECT
 public:
  StreamingButton(char16_t glyph, const Colour& colour, QWidget* parent);
  void refresh();

 private:
  char16_t glyph_;
  const Colour& colour_;
  Colour shown_ = 0;
};

// "Go / Stop": GO starts the sensor's stream, STOP ends it.
class GoAndStopContainer : public QWidget {
  Q_OBJECT
 public:
  explicit GoAndStopContainer(DeviceSession& session, QWidget* parent = nullptr);

 private:
  DeviceSession& session_;
};

}  // namespace zirn
