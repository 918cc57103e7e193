// The virtual sensor on a registered pseudo-terminal, reached through the
// real libserialport port layer: run through tests/harness/pty_sandbox.sh
// (skipped elsewhere).
#include "serial/libserialport_port.h"
#include "simulator/pty_sensor_server.h"

#include "virtual_tty.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zirn::sim {
namespace {

using zirn::testing::VirtualTty;

// Puts a virtual sensor on the device end of a pseudo-terminal and a real port on the other, so a
// test writes commands and reads the sensor's own answers. The server runs on a descriptor that
// belongs to device, so it is declared after it and destroyed before it.
class VirtualSensorOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    device = std::make_unique<VirtualTty>();
    server = std::make_unique<PtySensorServer>(SensorOptions{}, device->deviceFd());
    server->start();
    port = system.createPort(device->name());
  }
  void TearDown() override {
    // TearDown() also runs after a skip, when both pointers are still null.
    if (port) port->close();
    if (server) server->stop();
  }

  LibSerialPortSystem system;
  std::unique_ptr<VirtualTty> device;
  std::unique_ptr<PtySensorServer> server;
  std::shared_ptr<SerialPort> port;
};

TEST_F(VirtualSensorOnPty, GetIdIsAnsweredWithinTheHundredMillisecondRead) {
  const auto ports = system.listPorts();
  EXPECT_NE(std::find(ports.begin(), ports.end(), device->name()), ports.end());
  ASSERT_TRUE(port->open());
  port->configure(PortConfig::link());
  port->write("$STOP\r\n");
  // $STOP has no answer, so this read waits out its 100 ms and returns empty.
  EXPECT_EQ(port->read(1500, 100), "");
  port->write("$GETID\r\n");
  EXPECT_EQ(port->read(60, 100), "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042\r\n");
  port->write("$GETSTATEINFO\r\n");
  EXPECT_EQ(port->read(60, 100), "$STATEINFO,51.2,LS,3,N,N,1,1,1\r\n");
  EXPECT_EQ(server->counters().commands_received, 3);
}

TEST_F(VirtualSensorOnPty, HighSpeedStreamReachesTheReaderAsWholePackets) {
  ASSERT_TRUE(port->open());
  port->configure(PortConfig::link());
  port->write("$SETOUTCONF,1,3\r\n");
  ASSERT_EQ(port->read(60, 100), "$OUTCONF,1,3\r\n");

  auto reader = port->makeReader(500);
  QByteArray stream;
  int errors = 0;
  QObject::connect(reader.get(), &PortReader::chunk, [&stream](const QByteArray& bytes) { stream += bytes; });
  QObject::connect(reader.get(), &PortReader::error, [&errors](int, const QString&) { ++errors; });
  reader->listen();
  port->write("$GO\r\n");
  QTest::qWait(400);
  port->write("$STOP\r\n");
  // Lets the last packets reach the reader before it closes; otherwise the count at the end could
  // fall short.
  QTest::qWait(100);
  reader->close();

  EXPECT_EQ(errors, 0);
  // Asks for ten packets at least, since an empty stream would pass the remainder check and skip
  // the loop.
  ASSERT_GE(stream.size(), 62 * 10);
  ASSERT_EQ(stream.size() % 62, 0);
  for (qsizetype at = 0; at < stream.size(); at += 62) {
    // The length is given because the marker contains zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(stream.mid(at, 4), QByteArray("\x01\0\0\0", 4)) << "packet at " << at;
    EXPECT_EQ(stream.mid(at + 44, 4), QByteArray("\x02\0\0\0", 4));
    EXPECT_EQ(stream.mid(at + 60, 2), "\r\n");
  }
  // Every sample the server counted as sent arrived.
  EXPECT_EQ(stream.size() / 62, server->counters().samples_sent);
}

}  // namespace
}  // namespace zirn::sim
