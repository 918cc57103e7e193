#pragma once
// A virtual sensor behind a port that libserialport lists and opens: for
// tests run through tests/harness/pty_sandbox.sh.

#include "simulator/pty_sensor_server.h"
#include "virtual_tty.h"

#include <QString>

#include <string>

namespace zirn::testing {

struct PluggedSensor {
  explicit PluggedSensor(const sim::SensorOptions& options) : server(options, device.deviceFd()) { server.start(); }
  // The cable is pulled: the device's end of the line goes away.
  void unplug() {
    server.stop();
    device.hangUp();
  }
  QString entry(const std::string& model) const { return QString::fromStdString(model + " (" + device.name() + ")"); }

  // A streaming sensor's output is lost while the application has the port
  // closed (between ending a connection and probing again), as on a real
  // line; kept in the pty it would pile up for as long as the scan took and
  // crowd the identity reply out of the probe's reads.
  VirtualTty device{WhileClosed::bytesLost};
  sim::PtySensorServer server;
};

}  // namespace zirn::testing
