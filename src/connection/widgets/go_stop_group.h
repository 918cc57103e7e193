#pragma once

#include "connection/received_rate.h"
#include "look/colours.h"

#include <QToolButton>
#include <QWidget>

namespace zirn {

class DeviceSession;

// "Go / Stop": GO starts the sensor's stream, STOP ends it.
class GoStopGroup : public QWidget {
  Q_OBJECT
 public:
  explicit GoStopGroup(DeviceSession& session, QWidget* parent = nullptr);

 private:
  DeviceSession& session_;
  // Samples per second beside the buttons, so a sensor that falls silent shows.
  ReceivedRate rate_;
  bool streaming_ = false;
};

}  // namespace zirn
