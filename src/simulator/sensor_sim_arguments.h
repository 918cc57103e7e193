#pragma once
// The command line of zirn-sensor-sim, turned into a sensor to serve.

#include "simulator/sensor_options.h"

#include <QStringList>

#include <optional>
#include <string>

namespace zirn::sim {

struct SensorSimArguments {
  SensorOptions options;
  std::string link_path;  // a symbolic link to the pseudo-terminal, if asked
};

// Nothing, with `error` set, for a bad command line. --help and --version
// are handled (and exit) inside.
std::optional<SensorSimArguments> parseSensorSimArguments(const QStringList& arguments, QString& error);

}  // namespace zirn::sim
