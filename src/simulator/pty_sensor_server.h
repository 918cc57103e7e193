#pragma once
// Serves one virtual sensor on a pseudo-terminal, so that a program opens
// its slave side as it would a real serial port (through libserialport or
// anything else). Output made while no program has the port open is lost,
// as on a real line; an unplug fault closes the pseudo-terminal.

#include "simulator/sensor_options.h"
#include "simulator/virtual_sensor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zirn::sim {

class PtySensorServer {
 public:
  // Creates the pseudo-terminal (raw, no echo); throws std::system_error.
  explicit PtySensorServer(const SensorOptions& options);
  // Serves on the (non-blocking) master side of a pseudo-terminal that its
  // maker keeps and closes, such as a test harness's registered port.
  // path() is empty; an unplug fault then only silences the sensor.
  PtySensorServer(const SensorOptions& options, int master_fd);
  ~PtySensorServer();
  PtySensorServer(const PtySensorServer&) = delete;
  PtySensorServer& operator=(const PtySensorServer&) = delete;

  // The slave side, e.g. "/dev/pts/3".
  const std::string& path() const { return path_; }

  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();
  // Serves on the calling thread until `stop` turns true or the sensor is
  // unplugged.
  void run(const std::atomic<bool>& stop);

  SensorCounters counters() const;
  bool unplugged() const;
  SensorSettings settings() const;
  // What the sensor stored with $SAVECAL: what it powers up with.
  SensorSettings savedSettings() const;
  // Runs `change` on the sensor, brought up to now, while it is not serving:
  // fault switches, holding it still.
  void changeSensor(const std::function<void(VirtualSensor&)>& change);

 private:
  double now() const;

  mutable std::mutex mutex_;  // guards sensor_
  VirtualSensor sensor_;
  std::chrono::steady_clock::time_point epoch_;
  int master_ = -1;
  bool owns_master_ = true;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

}  // namespace zirn::sim
