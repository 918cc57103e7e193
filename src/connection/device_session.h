#pragma once
// What one running application holds: the state, the one link to the
// sensor, and the stream that turns its bytes into samples. Workflows take
// the session; widgets take it or the parts they show.

#include "serial/sensor_link.h"
#include "serial/stream_receiver.h"
#include "state/app_state.h"

#include <QObject>

#include <memory>
#include <string>

namespace zirn {

class DeviceSession : public QObject {
  Q_OBJECT
 public:
  // Without a port system nothing can be opened (the scan finds nothing).
  explicit DeviceSession(std::shared_ptr<PortSystem> ports = nullptr, QObject* parent = nullptr);

  AppState state;
  SensorLink link;
  StreamReceiver stream;

 signals:
  // A port was chosen: what depended on the last model goes back.
  void connecting();
  // The identity reply named the model of the sensor being connected.
  void modelIdentified(const std::string& model);
  // A port could not be opened because the user may not access it.
  void portAccessDenied(const std::string& port_name);
};

}  // namespace zirn
