/*
 * Turns the simulator's command line into sensor options and an optional link path. Parsing comes
 * first, then help and version, then the model, then the plain switches and texts, then the reply
 * faults by command, and last the numbers, which are range-checked together. A bad argument stops
 * the work with a message in `error` and an empty result. Options not given mostly leave the
 * defaults of SensorOptions and SensorFaults standing, so those structs decide what a bare command
 * line means.
 */
#include "simulator/sensor_sim_arguments.h"

#include "simulator/sensor_settings.h"

#include <QCommandLineParser>

namespace zirn::sim {

namespace {
// A number option within [low, high]; false (with `error` set) otherwise.
bool readNumber(const QCommandLineParser& parser, const QString& name, double low, double high, double& value,
                QString& error) {
  // An absent option counts as success and leaves `value` untouched, so the caller's initial value
  // acts as the default.
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const double v = parser.value(name).toDouble(&ok);
  if (!ok || !(v >= low && v <= high)) {
    error = QString("--%1 must be a number from %2 to %3").arg(name).arg(low).arg(high);
    return false;
  }
  value = v;
  return true;
}
}  // namespace

std::optional<SensorSimArguments> parseSensorSimArguments(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Serves a virtual ZIRN sensor on a pseudo-terminal and prints the path to open it by.\n"
      "While it runs, SIGUSR1 holds the device still (so $GYCAL succeeds) and SIGUSR2 lets it turn again.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOptions({
      {"model", "ahrs (ZIRN-Motion-T16) or imu (ZIRN-Motion-T16-KX-M).", "kind", "ahrs"},
      {"serial", "Serial number it reports.", "text"},
      {"firmware", "Firmware version it reports.", "text"},
      {"rate", "Starting output data rate, Hz (1024 / a whole divider).", "hz"},
      {"high-speed", "Start in high-speed (binary) mode."},
      {"outputs", "Starting output type mask: 1 IMU, 2 ORI, 4 ROT, 8 QUAT, 16 DQ, 32 DV.", "mask"},
      {"streaming", "Stream from power-up, without waiting for $GO."},
      {"still", "Lie still instead of turning."},
      {"seed", "Seed of the noise and of the faults.", "n"},
      {"link", "Also make a symbolic link to the pseudo-terminal at this path.", "path"},
      {"unplug-after", "Fault: disappear this many seconds after start.", "seconds"},
      {"garbage", "Fault: random bytes before a burst, with this probability.", "p"},
      {"cut", "Fault: a burst split in two parts 2 ms apart, with this probability.", "p"},
      {"late", "Fault: a reply late, with this probability.", "p"},
      {"late-delay", "How late a late reply is, seconds (0.25).", "seconds"},
      {"missing", "Fault: a reply never sent, with this probability.", "p"},
      {"long-replies", "Fault: query replies longer than 60 bytes."},
      {"refuse", "Fault: answer this command (e.g. SETODR) with $ERR and ignore it; repeatable.", "command"},
      {"withhold", "Fault: obey this command (e.g. GETCALINFO) but never reply; repeatable.", "command"},
      {"late-reply", "Fault: always reply late to this command; repeatable.", "command"},
      {"split-reply", "Fault: send this command's reply in two halves; repeatable.", "command"},
      {"split-gap", "Time between the halves of a split reply, seconds (0.05).", "seconds"},
      {"silent-after-go", "Fault: send nothing at all from the first $GO on."},
      {"model-name", "Fault: report this model name instead.", "name"},
  });
  // parse() reports a bad option here instead of ending the process, as process() would. It also
  // leaves help and version to be acted on by hand below.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  // Both calls exit the process, and they come before the check for stray arguments, so --help
  // works even with one present.
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    error = "unexpected argument: " + parser.positionalArguments().first();
    return std::nullopt;
  }

  SensorSimArguments result;
  SensorOptions& o = result.options;
  const QString model = parser.value("model");
  if (model == "imu") {
    o.kind = SensorKind::ImuOnly;
    // Set before --serial is looked at, so a serial number given by the user replaces this one.
    o.serial_number = "ZM16KX00217";
  } else if (model != "ahrs") {
    error = "--model must be ahrs or imu";
    return std::nullopt;
  }
  if (parser.isSet("serial")) o.serial_number = parser.value("serial").toStdString();
  if (parser.isSet("firmware")) o.firmware_version = parser.value("firmware").toStdString();
  if (parser.isSet("model-name")) o.model_name = parser.value("model-name").toStdString();
  if (parser.isSet("link")) result.link_path = parser.value("link").toStdString();
  // Left empty without the switch: an empty optional means no starting choice was made, which
  // differs from an explicit false.
  if (parser.isSet("high-speed")) o.high_speed = true;
  o.streaming = parser.isSet("streaming");
  o.still = parser.isSet("still");
  o.faults.long_replies = parser.isSet("long-replies");
  o.faults.silent_after_go = parser.isSet("silent-after-go");
  const std::pair<const char*, ReplyFault> reply_fault_options[] = {{"refuse", ReplyFault::Refuse},
                                                                    {"withhold", ReplyFault::Withhold},
                                                                    {"late-reply", ReplyFault::Late},
                                                                    {"split-reply", ReplyFault::Split}};
  // Names are brought to the form used as map keys, so "setodr" and "$SETODR" both become
  // "$SETODR". A command has one fault at most: named under both --refuse and --split-reply it
  // gets Split, because the later row of the table overwrites the earlier, whatever the order on
  // the command line.
  for (const auto& [option, fault] : reply_fault_options) {
    for (QString command : parser.values(option)) {
      if (!command.startsWith('$')) command.prepend('$');
      o.faults.reply_faults[command.toUpper().toStdString()] = fault;
    }
  }

  // These four are copied to the options further down only if their option was given, so the
  // initial values never reach the sensor.
  double rate = 0.0, mask = -1.0, seed = -1.0, unplug = -1.0;
  SensorFaults& f = o.faults;
  // The chain stops at the first bad number, so `error` describes that one. Fault values go
  // straight into `f` and keep their defaults when absent. The mask's upper limit is (1 << 6) - 1
  // = 63, and the seed's is 2^53, up to which a double holds every whole number exactly.
  if (!readNumber(parser, "rate", 1.0, kBaseRateHz, rate, error) ||
      !readNumber(parser, "outputs", 0, (1 << kOutputTypeCount) - 1, mask, error) ||
      !readNumber(parser, "seed", 0, 9007199254740992.0, seed, error) ||
      !readNumber(parser, "unplug-after", 0, 1e9, unplug, error) ||
      !readNumber(parser, "garbage", 0, 1, f.garbage_probability, error) ||
      !readNumber(parser, "cut", 0, 1, f.cut_probability, error) ||
      !readNumber(parser, "late", 0, 1, f.late_reply_probability, error) ||
      !readNumber(parser, "late-delay", 0, 60, f.late_reply_delay_s, error) ||
      !readNumber(parser, "split-gap", 0, 60, f.split_gap_s, error) ||
      !readNumber(parser, "missing", 0, 1, f.missing_reply_probability, error)) {
    return std::nullopt;
  }
  if (parser.isSet("rate")) o.rate_hz = rate;
  if (parser.isSet("outputs")) {
    // The range check has already kept the mask within 0 to 63, so the conversion to int can't
    // overflow. An input of 3.5 becomes 3, differs from the original and is refused.
    if (mask != double(int(mask))) {
      error = "--outputs must be a whole number";
      return std::nullopt;
    }
    o.output_mask = int(mask);
  }
  if (parser.isSet("seed")) o.seed = std::uint64_t(seed);
  if (parser.isSet("unplug-after")) f.unplug_after_s = unplug;
  return result;
}

}  // namespace zirn::sim
