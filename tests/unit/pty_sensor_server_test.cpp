// A virtual sensor served on a pseudo-terminal, opened as a program opens a
// serial port.

#include "simulator/pty_sensor_server.h"
#include "simulator/sensor_sim_arguments.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

namespace zirn::sim {
namespace {

using namespace std::chrono_literals;

// The slave side opened raw, as a serial port would be.
class Terminal {
 public:
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
  // leaves all waiting to poll. Raw mode switches off echo and the translation of line ends.
  // Otherwise the server's replies would be sent back to it and "\r\n" would arrive changed.
  explicit Terminal(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    termios t{};
    if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // ASSERT_EQ returns from this function only, so the calling test goes on after a failed write.
  void write(const std::string& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Reads until `max` bytes came or `timeout` passed; `failed` tells of a
  // read error or hang-up.
  std::string read(std::size_t max, std::chrono::milliseconds timeout, bool* failed = nullptr) {
    std::string out;
    // The deadline is set once, so bytes that trickle in do not prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < max) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, int(left.count()));
      // A hang-up or error ends the read at once, with the bytes gathered so far as the result.
      if (p.revents & (POLLHUP | POLLERR)) {
        if (failed) *failed = true;
        break;
      }
      char buffer[4096];
      // No more than the missing bytes are taken, so anything beyond `max` stays in the terminal
      // for the next call.
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, max - out.size()));
      if (n > 0) out.append(buffer, std::size_t(n));
    }
    return out;
  }

 private:
  int fd_;
};

TEST(PtySensorServer, AnswersQueriesOnTheTerminal) {
  SensorOptions o;
  o.serial_number = "PTY0001";
  PtySensorServer server(o);
  server.start();
  Terminal terminal(server.path());
  ASSERT_TRUE(terminal.ok()) << server.path();

  terminal.write("$GETID\r\n");
  // The limit of 60 exceeds the reply's length, so the read waits the full 100 ms and would also
  // catch unwanted bytes after the reply.
  EXPECT_EQ(terminal.read(60, 100ms), "$ID,ZIRN-Motion-T16,1.4.2,PTY0001\r\n");
  // The leading line feed is no command: the server counts it apart from the commands, as the
  // counters at the end show.
  terminal.write("\n$SETOUTCONF,1,3\r\n");
  EXPECT_EQ(terminal.read(60, 100ms), "$OUTCONF,1,3\r\n");
  terminal.write("$GO\r\n");
  // With these outputs a packet has 62 bytes, so five packets are 310 bytes.
  const std::string packets = terminal.read(62 * 5, 1000ms);
  ASSERT_EQ(packets.size(), 62u * 5);
  for (int k = 0; k < 5; ++k) {
    // The length is given because the zero bytes would otherwise end the string after its first
    // byte.
    EXPECT_EQ(packets.substr(62 * k, 4), std::string("\x01\0\0\0", 4)) << "packet " << k;
    EXPECT_EQ(packets.substr(62 * k + 60, 2), "\r\n");
  }
  terminal.write("$STOP\r\n");
  // Packets sent before the stop took effect may still be waiting. They are read away first, so
  // that the next read can expect silence.
  terminal.read(1500, 100ms);
  EXPECT_EQ(terminal.read(1, 200ms), "") << "stopped";

  const SensorCounters c = server.counters();
  EXPECT_EQ(c.commands_received, 4);
  EXPECT_EQ(c.line_feeds_received, 1);
  // The sensor may send more packets than the five that were read before $STOP reaches it.
  EXPECT_GE(c.samples_sent, 5);
}

TEST(PtySensorServer, WhatIsSentWhileThePortIsClosedIsLost) {
  SensorOptions o;
  o.streaming = true;
  o.rate_hz = 128.0;
  PtySensorServer server(o);
  server.start();
  std::this_thread::sleep_for(300ms);
  // At 128 Hz, 300 ms make about 38 samples. The lower bound leaves room for a slow start of the
  // server.
  EXPECT_GE(server.counters().samples_sent, 20);

  Terminal terminal(server.path());
  ASSERT_TRUE(terminal.ok());
  // Whatever arrives at once is at most the sample on its way, never the
  // backlog of the last 300 ms.
  EXPECT_LE(terminal.read(100000, 5ms).size(), 2u * 160);
  // What follows begins with a whole line, not with the rest of one.
  EXPECT_EQ(terminal.read(100000, 100ms).substr(0, 4), "$IMU");
}

TEST(PtySensorServer, UnplugClosesTheTerminal) {
  SensorOptions o;
  o.faults.unplug_after_s = 0.2;
  PtySensorServer server(o);
  server.start();
  Terminal terminal(server.path());
  ASSERT_TRUE(terminal.ok());
  terminal.write("$GETGYRORANGE\r\n");
  EXPECT_EQ(terminal.read(60, 100ms), "$GYRORANGE,4000\r\n");
  bool failed = false;
  // The unplug comes while this read waits. The wait of a second is far longer than the 0.2 s set
  // above, so the read ends by the hang-up and not by its deadline.
  terminal.read(1, 1000ms, &failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(server.unplugged());
}

TEST(PtySensorServer, FaultsChangedWhileServingAndStoredSettingsReadBack) {
  PtySensorServer server(SensorOptions{});
  server.start();
  Terminal terminal(server.path());
  ASSERT_TRUE(terminal.ok());
  // Two commands in one write must get two replies. Each "$OK\r\n" has 5 bytes, hence the limit of
  // 10.
  terminal.write("$SETACCELPARAMS,0.5,0.0,0.0,1.0,1.0,2.0\r\n$SAVECAL\r\n");
  EXPECT_EQ(terminal.read(10, 200ms), "$OK\r\n$OK\r\n");
  EXPECT_EQ(server.savedSettings().accel_params, (std::array<double, 6>{0.5, 0.0, 0.0, 1.0, 1.0, 2.0}));

  // The server is already running, so the sensor is changed through the server's own function and
  // not directly.
  server.changeSensor([](VirtualSensor& sensor) {
    SensorFaults faults;
    faults.silent_after_go = true;
    sensor.setFaults(faults);
  });
  terminal.write("$GO\r\n$GETID\r\n");
  // The silence covers the reply to $GETID as well as the samples.
  EXPECT_EQ(terminal.read(1, 300ms), "") << "silent after $GO";
  EXPECT_TRUE(server.settings().accel_params[0] == 0.5);
  server.changeSensor([](VirtualSensor& sensor) { sensor.setFaults({}); });
  // No second $GO is sent: the first one took effect during the silence, and only its output was
  // held back.
  EXPECT_EQ(terminal.read(4, 300ms), "$IMU") << "talks again once the switch is off";
}

struct ArgumentCase {
  QStringList arguments;
  bool valid;
};

// Prints the arguments as one command line, so a failed case can be read in the test's output.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << (c.arguments.isEmpty() ? QString("no arguments") : c.arguments.join(' ')).toStdString();
}

class SensorSimArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SensorSimArgumentsTest, AcceptsOnlySoundValues) {
  QString error;
  // The program's name comes first, as in a real argument list, and the parser does not count it
  // as a stray argument.
  const auto parsed = parseSensorSimArguments(QStringList{"zirn-sensor-sim"} + GetParam().arguments, error);
  EXPECT_EQ(parsed.has_value(), GetParam().valid) << error.toStdString();
  // The error text is empty exactly when the arguments are accepted, so a refusal always has a
  // message.
  EXPECT_EQ(error.isEmpty(), GetParam().valid);
}

// Probabilities may be 0 or 1 themselves, but not 1.5. A mask of 64 would need a seventh output, a
// rate must lie above 0 and below 2000, and words that belong to no option are refused.
INSTANTIATE_TEST_SUITE_P(
    ZirnSensorSim, SensorSimArgumentsTest,
    ::testing::Values(ArgumentCase{{}, true}, ArgumentCase{{"--model", "imu", "--rate", "100"}, true},
                      ArgumentCase{{"--garbage", "0.5", "--cut", "1", "--late", "0", "--missing", "0.1"}, true},
                      ArgumentCase{{"--model", "gyro"}, false}, ArgumentCase{{"--rate", "0"}, false},
                      ArgumentCase{{"--rate", "2000"}, false}, ArgumentCase{{"--garbage", "1.5"}, false},
                      ArgumentCase{{"--cut", "x"}, false}, ArgumentCase{{"--outputs", "64"}, false},
                      ArgumentCase{{"--outputs", "2.5"}, false}, ArgumentCase{{"--nonsense"}, false},
                      ArgumentCase{{"extra"}, false}));

TEST(ZirnSensorSim, ArgumentsBecomeTheSensorsOptions) {
  QString error;
  const auto parsed = parseSensorSimArguments(
      {"zirn-sensor-sim", "--model", "imu", "--serial", "X1", "--firmware", "9.9", "--rate", "64", "--high-speed",
       "--outputs", "49", "--streaming", "--still", "--seed", "7", "--link", "/tmp/zirn-sim", "--unplug-after", "3",
       "--garbage", "0.25", "--cut", "0.5", "--late", "0.75", "--late-delay", "0.5", "--missing", "0.125",
       "--long-replies", "--model-name", "Other"},
      error);
  ASSERT_TRUE(parsed) << error.toStdString();
  const SensorOptions& o = parsed->options;
  EXPECT_EQ(o.kind, SensorKind::ImuOnly);
  EXPECT_EQ(o.serial_number, "X1");
  EXPECT_EQ(o.firmware_version, "9.9");
  EXPECT_EQ(o.rate_hz, 64.0);
  EXPECT_EQ(o.high_speed, true);
  // 49 = 32 + 16 + 1, the first, fifth and sixth outputs.
  EXPECT_EQ(o.output_mask, 49);
  EXPECT_TRUE(o.streaming);
  EXPECT_TRUE(o.still);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(parsed->link_path, "/tmp/zirn-sim");
  EXPECT_EQ(o.faults.unplug_after_s, 3.0);
  // The fractions used here are exact in binary, so they can be compared without a tolerance.
  EXPECT_EQ(o.faults.garbage_probability, 0.25);
  EXPECT_EQ(o.faults.cut_probability, 0.5);
  EXPECT_EQ(o.faults.late_reply_probability, 0.75);
  EXPECT_EQ(o.faults.late_reply_delay_s, 0.5);
  EXPECT_EQ(o.faults.missing_reply_probability, 0.125);
  EXPECT_TRUE(o.faults.long_replies);
  // A name given on the command line replaces the one that would follow from the kind of sensor.
  EXPECT_EQ(o.reportedModelName(), "Other");
}

TEST(ZirnSensorSim, ReplyFaultsByCommandAndSilenceAfterGo) {
  QString error;
  const auto parsed = parseSensorSimArguments(
      {"zirn-sensor-sim", "--refuse", "SETODR", "--refuse", "$setmaguse", "--withhold", "GETCALINFO", "--late-reply",
       "$SETRAWDATA", "--split-reply", "GETID", "--split-gap", "0.2", "--silent-after-go"},
      error);
  ASSERT_TRUE(parsed) << error.toStdString();
  const SensorFaults& f = parsed->options.faults;
  // Commands may be typed with or without the dollar sign and in lower case; the keys are stored
  // in one form, so "$setmaguse" becomes "$SETMAGUSE". Repeating an option adds another command
  // and does not replace the earlier one.
  const std::map<std::string, ReplyFault> expected = {{"$SETODR", ReplyFault::Refuse},
                                                      {"$SETMAGUSE", ReplyFault::Refuse},
                                                      {"$GETCALINFO", ReplyFault::Withhold},
                                                      {"$SETRAWDATA", ReplyFault::Late},
                                                      {"$GETID", ReplyFault::Split}};
  EXPECT_EQ(f.reply_faults, expected);
  EXPECT_EQ(f.split_gap_s, 0.2);
  EXPECT_TRUE(f.silent_after_go);
  // A negative gap between the parts of a split reply is refused.
  EXPECT_FALSE(parseSensorSimArguments({"zirn-sensor-sim", "--split-gap", "-1"}, error));
}

}  // namespace
}  // namespace zirn::sim
