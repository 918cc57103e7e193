// zirn-sensor-sim: one virtual ZIRN sensor on a pseudo-terminal. Prints the
// terminal's path on the first line, then serves until interrupted or until
// its unplug fault pulls the cable.

#include "simulator/pty_sensor_server.h"
#include "simulator/sensor_sim_arguments.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
std::atomic<bool> stop_requested{false};
void requestStop(int) { stop_requested = true; }
}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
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
    server.run(stop_requested);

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
