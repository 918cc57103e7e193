#pragma once

#include "look/colours.h"

namespace zirn {

// Whether a sensor streams to us, and the GO / STOP colours.
struct ConnectionState {
  bool sensor_connected = false;
  Colour GO_color = colours::white;
  Colour STOP_color = colours::red;
};

}  // namespace zirn
