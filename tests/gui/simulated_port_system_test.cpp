// The virtual sensors behind the port interface, in real time, with the
// reader delivering to the UI thread.

#include "simulator/simulated_port_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace zirn::sim {
namespace {

// A reader listening on a port, and everything it delivered.
struct Listener {
  // All three signals are connected before listen(), so nothing the reader emits from then on is
  // missed. The lambdas are connected without a context object, so Qt runs them directly in the
  // thread that emits; that is what lets the chunk handler record a delivery from the wrong
  // thread.
  explicit Listener(SerialPort& port) : reader(port.makeReader(500)) {
    QObject::connect(reader.get(), &PortReader::chunk, [this](const QByteArray& bytes) {
      off_ui_thread |= QThread::currentThread() != QCoreApplication::instance()->thread();
      chunks.push_back(bytes);
    });
    QObject::connect(reader.get(), &PortReader::error, [this](int code, const QString&) { errors.push_back(code); });
    QObject::connect(reader.get(), &PortReader::ended, [this] { ++ended; });
    reader->listen();
  }
  // The connected lambdas hold this, so a copy would never receive anything and the signals would
  // go on filling the original.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Joins the chunks in order of arrival, for checks that must not depend on where the stream was
  // divided.
  QByteArray all() const {
    QByteArray out;
    for (const QByteArray& c : chunks) out += c;
    return out;
  }

  std::shared_ptr<PortReader> reader;
  std::vector<QByteArray> chunks;
  std::vector<int> errors;
  int ended = 0;
  bool off_ui_thread = false;
};

// Streams for `ms`, stops, lets the last bytes arrive, closes the reader.
void streamFor(SerialPort& port, Listener& listener, int ms) {
  // Both waits run the event loop, which the reader needs to deliver; a plain sleep would block
  // it. The 50 ms after $STOP matter because nothing is delivered once the reader is closed, and
  // callers compare what arrived with the sensor's own count of samples.
  port.write("$GO\r\n");
  QTest::qWait(ms);
  port.write("$STOP\r\n");
  QTest::qWait(50);
  listener.reader->close();
}

// An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value. If
// open() fails, configure() on the unopened handle throws PortError and ends the test there.
std::shared_ptr<SerialPort> openPort(SimulatedPortSystem& system, const std::string& name) {
  auto port = system.createPort(name);
  EXPECT_TRUE(port->open());
  port->configure(PortConfig::link());
  return port;
}

// The system has this one port, unlike a default one, which lists SIM1 and SIM2.
SimulatedPortSystem systemWith(const SensorOptions& options) { return SimulatedPortSystem({{"SIM1", options}}); }

struct IdentityCase {
  std::string port;
  std::string id_reply;
  std::string scan_label;
};

// gtest finds this by its name and prints the port for a failing case instead of the raw bytes of
// the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.port; }

class SimulatedPortsIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(SimulatedPortsIdentity, AnswerTheConnectAndScanQueriesInTime) {
  SimulatedPortSystem system;
  EXPECT_EQ(system.listPorts(), (std::vector<std::string>{"SIM1", "SIM2"}));
  auto port = system.createPort(GetParam().port);
  ASSERT_TRUE(port->open());
  port->configure(PortConfig::scan());
  // $STOP has no reply, so this read runs into its timeout and comes back empty. The next read
  // then holds the identity alone.
  port->write("$STOP\r\n");
  EXPECT_EQ(port->read(600, 100), "");
  port->write("$GETID\r\n");
  const std::string reply = port->read(60, 100);
  EXPECT_EQ(reply, GetParam().id_reply);
  // The model runs from after "$ID," to the next comma. For SIM1 that comma is at index 19, so 19
  // - 4 = 15 characters are taken, "ZIRN-Motion-T16". A reply shorter than four characters would
  // make substr throw.
  const std::string model = reply.substr(4, reply.find(',', 4) - 4);
  EXPECT_EQ(model + " (" + port->name() + ")", GetParam().scan_label);
  port->flush();
  port->close();
  EXPECT_FALSE(port->isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedPortSystem, SimulatedPortsIdentity,
    ::testing::Values(IdentityCase{"SIM1", "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042\r\n", "ZIRN-Motion-T16 (SIM1)"},
                      IdentityCase{"SIM2", "$ID,ZIRN-Motion-T16-KX-M,1.4.2,ZM16KX00217\r\n",
                                   "ZIRN-Motion-T16-KX-M (SIM2)"}));

TEST(SimulatedPortSystem, ReadOfASilentPortWaitsItsTimeoutAndReturnsNothing) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(port->read(1500, 100), "");
  // elapsed() counts whole milliseconds, so 99 leaves one for rounding.
  EXPECT_GE(timer.elapsed(), 99);
}

TEST(SimulatedPortSystem, ReaderDeliversTheLowSpeedStreamInOrderOnTheUiThread) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  Listener got(*port);
  streamFor(*port, got, 600);

  EXPECT_FALSE(got.off_ui_thread);
  EXPECT_EQ(got.ended, 1);
  EXPECT_TRUE(got.errors.empty());
  const QList<QByteArray> lines = got.all().split('\n');
  // A sample is two lines, and the split leaves an empty element after the last line feed, hence
  // the + 1. 600 ms at 51.2 Hz gives about 30 samples; asking for 25 leaves room for a slow
  // machine.
  ASSERT_GE(lines.size(), 2 * 25 + 1);  // about 30 samples at 51.2 Hz
  EXPECT_TRUE(lines.back().isEmpty()) << "ends with a whole line";
  // Stops before the empty last element. Even lines are $IMU and odd ones $ORI, so a lost or
  // swapped line shows at once.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].startsWith(i % 2 ? "$ORI," : "$IMU,")) << lines[i].toStdString();
    EXPECT_TRUE(lines[i].endsWith('\r'));
  }
  EXPECT_EQ((lines.size() - 1) / 2, system.counters("SIM1").samples_sent);
  for (const QByteArray& c : got.chunks) EXPECT_TRUE(c.startsWith("$IMU")) << "one sample per chunk";
}

TEST(SimulatedPortSystem, HighSpeedChunksAreWholePackets) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  // The reply is read before the listener exists, otherwise it would turn up as a chunk that is no
  // whole packet.
  port->write("$SETOUTCONF,1,3\r\n");
  EXPECT_EQ(port->read(60, 100), "$OUTCONF,1,3\r\n");
  Listener got(*port);
  streamFor(*port, got, 300);
  ASSERT_GE(got.chunks.size(), 10u);
  // A chunk may hold several packets, never a part of one.
  for (const QByteArray& c : got.chunks) EXPECT_EQ(c.size() % 62, 0);
}

SensorOptions highSpeed(SensorOptions o) {
  o.high_speed = true;
  return o;
}

// 300 ms of SIM1's high speed stream (62-byte packets) through a reader.
struct HighSpeedStream {
  explicit HighSpeedStream(const SensorOptions& o)
      : system(systemWith(highSpeed(o))), port(openPort(system, "SIM1")), got(*port) {
    streamFor(*port, got, 300);
    // The division drops an incomplete packet at the end, so tests that care about one check the
    // remainder themselves.
    packets = got.all().size() / 62;
  }
  // The order of these members matters: the port is made from the system and the listener from the
  // port, and they are destroyed the other way round.
  SimulatedPortSystem system;
  std::shared_ptr<SerialPort> port;
  Listener got;
  qsizetype packets = 0;
};

TEST(SimulatedPortSystem, AtFullRateTheReaderHandsOverWhatAccumulated) {
  SensorOptions o;
  o.rate_hz = 1024;
  HighSpeedStream s(o);
  // 300 ms at 1024 Hz is about 307 packets. With that many, the limit below allows at most 76
  // chunks.
  ASSERT_GE(s.packets, 200);
  EXPECT_EQ(s.packets, s.system.counters("SIM1").samples_sent);
  // Not one chunk per packet: a few packets at a time, as a real port buffers them.
  EXPECT_LE(qsizetype(s.got.chunks.size()), s.packets / 4);
  for (const QByteArray& c : s.got.chunks) EXPECT_EQ(c.size() % 62, 0);
}

TEST(SimulatedPortSystem, CutFaultSplitsEveryPacketAcrossTwoChunks) {
  SensorOptions o;
  o.faults.cut_probability = 1.0;
  HighSpeedStream s(o);
  ASSERT_GE(s.packets, 10);
  EXPECT_EQ(s.got.all().size() % 62, 0);
  // Counts the chunks that are not a multiple of 62 bytes, while the check above shows that the
  // parts still add up to whole packets.
  qsizetype cut = 0;
  for (const QByteArray& c : s.got.chunks) cut += c.size() % 62 != 0;
  // A reader woken late on a loaded machine gets both halves at once, so
  // only some chunks need to show the cut.
  EXPECT_GT(cut, 0) << "packets arrive in two parts";
}

TEST(SimulatedPortSystem, UnpluggingGivesTheListeningReaderExactlyOneError) {
  SensorOptions o;
  o.faults.unplug_after_s = 0.3;
  auto system = systemWith(o);
  auto port = openPort(system, "SIM1");
  Listener got(*port);
  port->write("$GO\r\n");
  // Runs well past the unplugging at 0.3 s, so some chunks arrive before the error and a second
  // error would have time to show.
  QTest::qWait(700);
  EXPECT_EQ(got.errors.size(), 1u);
  EXPECT_FALSE(got.chunks.empty());
  const std::size_t chunks = got.chunks.size();
  EXPECT_THROW(port->write("$GETID\r\n"), PortError);
  EXPECT_THROW(port->read(60, 100), PortError);
  EXPECT_TRUE(port->isOpen()) << "the handle stays open until its owner closes it";
  EXPECT_TRUE(system.listPorts().empty());
  QTest::qWait(100);
  EXPECT_EQ(got.chunks.size(), chunks);
  got.reader->close();
  // The old handle is closed before the port is opened again, because a port accepts one open
  // handle at a time.
  port->close();

  system.replug("SIM1");
  EXPECT_EQ(system.listPorts(), std::vector<std::string>{"SIM1"});
  auto again = openPort(system, "SIM1");
  again->write("$GETACCELRANGE\r\n");
  // The exact match also shows that the stream started before the unplugging does not continue
  // after it.
  EXPECT_EQ(again->read(60, 100), "$ACCELRANGE,60\r\n");
}

TEST(SimulatedPortSystem, PullingTheCableFromATestFailsTheOpenHandle) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM2");
  Listener got(*port);
  system.unplug("SIM2");
  QTest::qWait(50);
  EXPECT_EQ(got.errors.size(), 1u);
  EXPECT_EQ(system.listPorts(), std::vector<std::string>{"SIM1"});
  // createPort() gives a handle even for an unplugged port; the failure shows in open().
  EXPECT_FALSE(system.createPort("SIM2")->open());
}

TEST(SimulatedPortSystem, OnlyOneHandleHoldsAPortOpen) {
  SimulatedPortSystem system;
  auto first = openPort(system, "SIM1");
  auto second = system.createPort("SIM1");
  // A refused open() returns false, but using the handle afterwards throws.
  EXPECT_FALSE(second->open());
  EXPECT_FALSE(second->isOpen());
  EXPECT_THROW(second->configure(PortConfig::link()), PortError);
  EXPECT_THROW(second->write("$GETID\r\n"), PortError);
  EXPECT_TRUE(first->open()) << "opening again through the same handle is harmless";
  EXPECT_TRUE(first->isOpen());
  first->close();
  EXPECT_TRUE(second->open());
}

TEST(SimulatedPortSystem, UnknownAndEmptyNamesNeverOpen) {
  SimulatedPortSystem system;
  auto unknown = system.createPort("COM7");
  EXPECT_FALSE(unknown->open());
  EXPECT_THROW(unknown->write("$GETID\r\n"), PortError);
  auto placeholder = system.createPort("");
  EXPECT_EQ(placeholder->name(), "");
  EXPECT_FALSE(placeholder->open());
  Listener got(*unknown);
  QTest::qWait(20);
  // Listening on a port that never opened is reported through the error signal, once, and not by
  // an exception.
  EXPECT_EQ(got.errors.size(), 1u);
}

TEST(SimulatedPortSystem, ClosedReaderDeliversNothingMore) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  Listener got(*port);
  port->write("$SETODR,1,1\r\n$GO\r\n");  // 1024 Hz
  QTest::qWait(100);
  got.reader->close();
  // Closing twice must do no harm: ended still counts 1 below.
  got.reader->close();
  const std::size_t chunks = got.chunks.size();
  EXPECT_GT(chunks, 0u);
  QTest::qWait(100);
  EXPECT_EQ(got.chunks.size(), chunks);
  EXPECT_EQ(got.ended, 1);
  // The port itself goes on: the stream is still there to read.
  EXPECT_FALSE(port->read(1500, 100).empty());
}

TEST(SimulatedPortSystem, FlushDiscardsWhatWasNotRead) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  port->write("$GETID\r\n");
  // Gives the reply time to arrive. Without the wait it could come after the flush and be read
  // below.
  QTest::qWait(20);
  port->flush();
  EXPECT_EQ(port->read(60, 50), "");
}

TEST(SimulatedPortSystem, ReplyLongerThanTheReadLeavesItsTailForTheNextRead) {
  SensorOptions o;
  o.faults.long_replies = true;
  auto system = systemWith(o);
  auto port = openPort(system, "SIM1");
  port->write("$GETSTATEINFO\r\n");
  const std::string first = port->read(60, 100);
  EXPECT_EQ(first.size(), 60u);
  // rfind() with position 0 tests for a prefix, as it can match nowhere else.
  EXPECT_EQ(first.rfind("$STATEINFO,51.2,LS,3,N,N,1,1,1,0,", 0), 0u);
  port->write("$GETACCELRANGE\r\n");
  const std::string second = port->read(60, 100);
  EXPECT_EQ(second.rfind(",0", 0), 0u) << "the tail comes first: " << second;
  // The rest of the first reply runs straight into the next one, so a read need not begin at the
  // start of a reply.
  EXPECT_NE(second.find(",0\r\n$ACCELRANGE,60,0"), std::string::npos) << second;
}

TEST(SimulatedPortSystem, LateReplyMissesTheReadAndArrivesLater) {
  SensorOptions o;
  o.faults.late_reply_probability = 1.0;
  auto system = systemWith(o);
  auto port = openPort(system, "SIM1");
  port->write("$GETID\r\n");
  EXPECT_EQ(port->read(60, 100), "");
  // The reply takes longer than the first 100 ms but arrives within the 300 ms that follow.
  EXPECT_EQ(port->read(60, 300), "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042\r\n");
}

TEST(SimulatedPortSystem, CountsCommandsLinkChecksAndSamples) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM2");
  port->write("\n");
  port->write("$GETID\r\n$GO\r\n");
  // Serves as the wait, and its result is not needed: 150 ms at 51.2 Hz is about 7 samples, of
  // which 6 are asked for.
  port->read(1500, 150);
  port->write("$STOP\r\n");
  const SensorCounters c = system.counters("SIM2");
  EXPECT_EQ(c.commands_received, 3);
  // The lone line feed counts here and not as a command, while the line feeds that end the three
  // commands are not counted.
  EXPECT_EQ(c.line_feeds_received, 1);
  EXPECT_GE(c.samples_sent, 6);
  EXPECT_EQ(c.recent_commands, (std::vector<std::string>{"$GETID", "$GO", "$STOP"}));
  EXPECT_FALSE(system.streaming("SIM2"));
  EXPECT_EQ(system.settings("SIM2").output_mask, 1);
}

TEST(SimulatedPortSystem, FaultSwitchesChangeWhileThePortIsOpen) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  EXPECT_EQ(port->read(60, 100), "");
  port->write("$SETODR,64,64\r\n");
  EXPECT_EQ(port->read(60, 100), "$OK\r\n");

  system.changeSensor("SIM1", [](VirtualSensor& sensor) {
    // Changes a copy of the current faults and sets it back, so the other switches keep their
    // values.
    SensorFaults faults = sensor.faults();
    faults.reply_faults["$SETODR"] = ReplyFault::Refuse;
    faults.reply_faults["$GETCALINFO"] = ReplyFault::Withhold;
    sensor.setFaults(faults);
  });
  port->write("$SETODR,32,32\r\n");
  EXPECT_EQ(port->read(60, 100), "$ERR\r\n");
  port->write("$GETCALINFO\r\n");
  EXPECT_EQ(port->read(14, 300), "");
  // The refused command left the divider at 64 from the accepted one.
  EXPECT_EQ(system.settings("SIM1").ls_divider, 64);

  system.changeSensor("SIM1", [](VirtualSensor& sensor) {
    sensor.setFaults({});
    sensor.holdStill(true);
  });
  port->write("$GYCAL\r\n$GETCALINFO\r\n");
  // The reply is exactly 14 bytes. $GYCAL sends none of its own, or it would come first here.
  EXPECT_EQ(port->read(14, 100), "$CALINFO,1,0\r\n");
  port->write("$SAVECAL\r\n");
  EXPECT_EQ(port->read(60, 100), "$OK\r\n");
  EXPECT_TRUE(system.savedSettings("SIM1").gyro_calibrated);
  EXPECT_EQ(system.savedSettings("SIM1").ls_divider, 64);
}

TEST(SimulatedPortSystem, ClosedPortLosesWhatTheSensorSends) {
  SimulatedPortSystem system;
  auto port = openPort(system, "SIM1");
  port->write("$GO\r\n");
  port->close();
  QTest::qWait(200);
  ASSERT_TRUE(port->open());
  // Asks for far more than can come, so the size shows what was waiting. About 10 samples were
  // sent in the 200 ms, and the limit leaves room just for what arrives around the reopening.
  EXPECT_LE(port->read(100000, 5).size(), 200u);
  EXPECT_GE(system.counters("SIM1").samples_sent, 8);
}

}  // namespace
}  // namespace zirn::sim
