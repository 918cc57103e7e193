// zirn-sensor-sim: one virtual ZIRN sensor on a pseudo-terminal. Prints the
// terminal's path on the first line, then serves until interrupted or until
// its unplug fault pulls the cable. SIGUSR1 / SIGUSR2 hold the device still
// and let it turn again.

#include "simulator/pty_sensor_server.h"
#include "simulator/sensor_sim_arguments.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {
std::atomic<bool> stop_requested{false};
// SIGUSR1 lays the device down (a gyroscope calibration can succeed),
// SIGUSR2 picks it up again.
std::atomic<int> hold_request{0};
void requestStop(int) { stop_requested = true; }
void requestHold(int) { hold_request = 1; }
void requestRelease(int) { hold_request = 2; }
}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the desktop's; the sensor writes points
  QCoreApplication::setApplicationName("zirn-sensor-sim");
  QCoreApplication::setApplicationVersion("1.0.0");

  QString error;
  const auto arguments = zirn::sim::parseSensorSimArguments(QCoreApplication::arguments(), error);
  if (!arguments) {
    std::fprintf(stderr, "zirn-sensor-sim: %s\n", qPrintable(error));
    return 2;
  }

  try {
    zirn::sim::PtySensorServer server(arguments->options);
    if (!arguments->link_path.empty()) {
      std::filesystem::remove(arguments->link_path);
      std::filesystem::create_symlink(server.path(), arguments->link_path);
    }
    std::printf("%s\n", server.path().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGUSR1, requestHold);
    std::signal(SIGUSR2, requestRelease);
    server.start();
    while (!stop_requested && !server.unplugged()) {
      if (const int request = hold_request.exchange(0)) {
        server.changeSensor([request](zirn::sim::VirtualSensor& sensor) { sensor.holdStill(request == 1); });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.stop();

    if (!arguments->link_path.empty()) std::filesystem::remove(arguments->link_path);
    const zirn::sim::SensorCounters c = server.counters();
    std::fprintf(stderr, "%s: samples sent %lld, commands received %lld, link checks %lld\n",
                 server.unplugged() ? "unplugged" : "stopped", c.samples_sent, c.commands_received,
                 c.line_feeds_received);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zirn-sensor-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
