#pragma once
// Virtual sensors behind the port interface: `zirn-device-manager --simulate`
// and the end-to-end tests see them as serial ports ("SIM1", "SIM2", ...)
// that answer and stream in real time.

#include "serial/serial_port.h"
#include "simulator/sensor_options.h"
#include "simulator/sensor_settings.h"
#include "simulator/virtual_sensor.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zirn::sim {

// The name of the threads that deliver a virtual sensor's bytes, so that
// measurements can tell them from the application's own.
inline constexpr const char* kSensorThreadName = "zirn-sim-sensor";

struct SimulatedSensor {
  std::string port_name;
  SensorOptions options;
};

class SimulatedLink;

class SimulatedPortSystem final : public PortSystem {
 public:
  // "SIM1": a ZIRN-Motion-T16; "SIM2": a ZIRN-Motion-T16-KX-M.
  SimulatedPortSystem();
  explicit SimulatedPortSystem(const std::vector<SimulatedSensor>& sensors);
  ~SimulatedPortSystem() override;

  static std::vector<SimulatedSensor> defaultSensors();

  // The ports of the sensors that are plugged in, in the order given.
  std::vector<std::string> listPorts() override;
  // A name that is no sensor's gives a handle that never opens.
  std::shared_ptr<SerialPort> createPort(const std::string& name) override;

  // For tests, by port name (std::out_of_range for other names).
  SensorCounters counters(const std::string& port) const;
  SensorSettings settings(const std::string& port) const;
  // What the sensor stored with $SAVECAL: what it powers up with.
  SensorSettings savedSettings(const std::string& port) const;
  bool streaming(const std::string& port) const;
  // Runs `change` on the sensor, brought up to now, while nothing else
  // touches it: fault switches, holding it still.
  void changeSensor(const std::string& port, const std::function<void(VirtualSensor&)>& change);
  // Pulls the cable: open handles fail, listening readers report an error.
  void unplug(const std::string& port);
  // Plugs it back in: the sensor powers up with its saved settings.
  void replug(const std::string& port);

 private:
  SimulatedLink& link(const std::string& port) const;

  std::vector<std::string> order_;
  std::map<std::string, std::shared_ptr<SimulatedLink>> links_;
};

}  // namespace zirn::sim
