// The libserialport port layer on pseudo-terminals: run through
// tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "text/byte_text.h"
#include "serial/command_line.h"
#include "serial/libserialport_port.h"

#include "task_probe.h"
#include "virtual_tty.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <chrono>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

namespace zirn {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature, so both are
// asked. The answer matters only for the CPU limit of the silent reader test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using namespace std::chrono_literals;
using testing::LineSettings;
using testing::VirtualTty;

// Gives a test both ends of one pseudo-terminal: device plays the sensor's side, port is the
// handle under test. The handle is created but not opened, so a test can also look at the closed
// state; openLink() takes it to the state most exchanges need. PtyReader builds on this with a
// reader on the opened port. Members are destroyed in reverse order, so the port handle is
// released before the terminal, and the port system goes last.
class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from here, so device and port stay null; gtest then leaves out the test
    // body.
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    device = std::make_unique<VirtualTty>();
    port = system.createPort(device->name());
  }

  // The order matters: configure() on a port that is not open throws a PortError.
  void openLink() {
    ASSERT_TRUE(port->open());
    port->configure(PortConfig::link());
  }

  LibSerialPortSystem system;
  std::unique_ptr<VirtualTty> device;
  std::shared_ptr<SerialPort> port;
};

bool listed(const std::vector<std::string>& ports, const std::string& name) {
  return std::find(ports.begin(), ports.end(), name) != ports.end();
}

TEST_F(PtyPort, ListsTheVirtualPortsWhileTheyExist) {
  // A second terminal shows that the list holds both ports at once, and gives the test one to
  // remove while the fixture's stays.
  auto second = std::make_unique<VirtualTty>();
  auto ports = system.listPorts();
  EXPECT_TRUE(listed(ports, device->name()));
  EXPECT_TRUE(listed(ports, second->name()));

  // Keeps its own copy of the name, because the object that supplies it is destroyed on the next
  // line.
  std::string gone = second->name();
  second.reset();
  ports = system.listPorts();
  EXPECT_TRUE(listed(ports, device->name()));
  EXPECT_FALSE(listed(ports, gone));
}

TEST_F(PtyPort, HandlesForUnknownAndEmptyNames) {
  // An unknown name is refused as early as createPort(), while the empty name gives a placeholder
  // whose open() merely returns false.
  EXPECT_THROW(system.createPort("/dev/ttySIM-none"), PortError);

  auto placeholder = system.createPort("");
  EXPECT_NE(dynamic_cast<PlaceholderPort*>(placeholder.get()), nullptr);
  EXPECT_FALSE(placeholder->open());
  EXPECT_FALSE(placeholder->isOpen());
  // Nothing is checked after these calls: they pass by not throwing on a port that never opened.
  placeholder->flush();
  placeholder->close();
  placeholder->dispose();
}

TEST_F(PtyPort, OpensAndConfiguresAt921600Baud8N1) {
  // The link leaves flow control and the modem lines as the port has them;
  // the scan turns them off.
  struct Case {
    PortConfig config;
    // The expected value for XON/XOFF, DTR and RTS alike: true when the configuration must leave
    // them up, false when it must turn them off.
    bool kept;
  };
  for (const Case& c : {Case{PortConfig::link(), true}, Case{PortConfig::scan(), false}}) {
    for (int round = 0; round < 5; ++round) {  // the library's defaults once varied between calls
      // A new terminal for each round, so that settings left by an earlier round cannot stand in
      // for ones that configure() failed to make.
      VirtualTty tty;
      // Turned on before the port opens so that the two cases differ: the link must leave it on,
      // the scan must clear it.
      tty.setXonXoff(true);
      auto p = system.createPort(tty.name());
      EXPECT_FALSE(p->isOpen());
      ASSERT_TRUE(p->open());
      EXPECT_TRUE(p->isOpen());
      p->configure(c.config);
      LineSettings line = tty.lineSettings();
      EXPECT_EQ(line.baudrate, 921600u);
      EXPECT_EQ(line.data_bits, 8);
      EXPECT_FALSE(line.parity);
      EXPECT_EQ(line.stop_bits, 1);
      EXPECT_EQ(line.xon_xoff, c.kept);
      // The ioctl shim starts a terminal's lines with DTR and RTS up, so up means untouched here
      // and down means that the scan's configuration lowered them.
      EXPECT_EQ(line.dtr, c.kept);
      EXPECT_EQ(line.rts, c.kept);
      p->close();
      EXPECT_FALSE(p->isOpen());
    }
  }
}

TEST_F(PtyPort, AClosedPortRefusesWithAPortError) {
  // The fixture's port was created but never opened, which is the state these three calls must
  // refuse. flush() and close() below must accept it without throwing.
  EXPECT_THROW(port->configure(PortConfig::link()), PortError);
  EXPECT_THROW(port->write("$GO\r\n"), PortError);
  EXPECT_THROW(port->read(10, 10), PortError);
  port->flush();
  port->close();
}

// Why a port did not open, as the OS said it: only refused access is the
// user's to fix (the dialout group).
TEST_F(PtyPort, AnOpenRefusedForPermissionSaysSo) {
  // Root may open any node whatever its mode, so the refusal comes from the shim's open(), which
  // fails with EACCES for a pty slave that grants nobody read or write.
  device->refuseAccess();
  EXPECT_FALSE(port->open());
  EXPECT_FALSE(port->isOpen());
  // open() reports failure only as false; the reason is fetched afterwards from the same handle,
  // as an errno value and its system text.
  const PortError failure = port->openFailure();
  EXPECT_EQ(failure.code(), EACCES);
  EXPECT_TRUE(failure.permissionDenied());
  EXPECT_STREQ(failure.what(), std::strerror(EACCES));
}

TEST_F(PtyPort, APortThatVanishedBeforeItOpenedIsNoPermissionMatter) {
  // The handle was made while the terminal existed, so it is open(), not createPort(), that meets
  // the missing node and gets ENOENT.
  device.reset();
  EXPECT_FALSE(port->open());
  const PortError failure = port->openFailure();
  EXPECT_EQ(failure.code(), ENOENT);
  EXPECT_FALSE(failure.permissionDenied());
}

TEST_F(PtyPort, WrittenCommandArrivesByteForByte) {
  openLink();
  EXPECT_EQ(port->write(wireBytes(u"$GO\r\n")), 5);
  // The same five bytes spelled as codes: 24 47 4F for $GO, then 0D 0A. A terminal that translated
  // carriage returns or line feeds on the way would fail here.
  EXPECT_EQ(device->receive(5, 1000), std::string("\x24\x47\x4F\x0D\x0A"));
}

TEST_F(PtyPort, ReadFromASilentPortReturnsNothingAfterItsTimeout) {
  openLink();
  auto start = std::chrono::steady_clock::now();
  std::string bytes = port->read(1500, 100);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(bytes.empty());
  // Allows 5 ms below the 100 ms asked for, so a slightly early timer does not fail the test.
  EXPECT_GE(elapsed, 95ms);
  EXPECT_LT(elapsed, 1000ms);  // generous: a loaded machine
  RecordProperty("silent_read_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

TEST_F(PtyPort, AReplyLongerThanTheReadIsCutAndItsRestReadNext) {
  openLink();
  // 62 bytes long: the first 60 end with FIT, so a read of 60 leaves exactly the closing \r\n
  // behind in the port.
  const std::string state = "$STATEINFO,100.0,LS,3,Y,N,1,1,1,AND-A-TAIL-THAT-DOES-NOT-FIT\r\n";
  ASSERT_GT(state.size(), 60u);
  // Sent before the command, so the whole reply is already on its way when the read begins and the
  // time check below measures no sensor delay.
  device->send(state);

  auto start = std::chrono::steady_clock::now();
  // A command, then one read of the stated size, as a query makes them.
  auto ask = [&](const std::string& command, std::size_t max_bytes, int timeout_ms) {
    port->write(command);
    return toReply(port->read(max_bytes, timeout_ms));
  };
  Reply first = ask("$GETSTATEINFO\r\n", 60, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);  // 60 bytes were there: no waiting
  EXPECT_EQ(device->receive(15, 1000), "$GETSTATEINFO\r\n");
  EXPECT_EQ(first.text, state.substr(0, 60));
  // Field 1 is the text after the first comma, so cutting the reply's tail does not harm it.
  EXPECT_EQ(first.real(1), 100.0);

  device->send("$ACCELRANGE,16\r\n");
  Reply second = ask("$GETACCELRANGE\r\n", 60, 100);
  // The 2 bytes left over come first, then the 16 of the new reply. These 18 are fewer than the 60
  // asked for, so this read runs to its 100 ms timeout, whereas the first one returned as soon as
  // it was full.
  EXPECT_EQ(second.text, state.substr(60) + "$ACCELRANGE,16\r\n");
}

TEST_F(PtyPort, AReplyInPiecesIsReadWholeWithinTheTimeout) {
  openLink();
  const std::string reply = "$ACCELRANGE,16\r\n";
  std::thread sensor([&] {
    device->send(reply.substr(0, 5));
    std::this_thread::sleep_for(60ms);  // several of the read's waits
    device->send(reply.substr(5));
  });
  // Asks for exactly the 16 bytes of the reply, so the read can end with the last one. The first
  // piece is only $ACCE, and a read that returned whatever it had would stop there.
  const std::string bytes = port->read(reply.size(), 1000);
  sensor.join();
  EXPECT_EQ(bytes, reply);
}

// The connect's reads run on a pool thread while the window stays live, so
// a scan may close and drop the port under one.
TEST_F(PtyPort, ClosingAndDroppingThePortEndsAReadOnAnotherThread) {
  openLink();
  // Stays empty unless the read throws, which tells a refusal from a read that simply returned.
  std::optional<std::string> refusal;
  std::string bytes = "unset";
  std::thread reading([&] {
    try {
      bytes = port->read(600, 2000);
    } catch (const PortError& e) {
      refusal = e.what();
    }
  });
  // Gives the other thread time to get into its read, so that close() comes in the middle of it
  // and not before.
  std::this_thread::sleep_for(50ms);
  port->close();
  port->dispose();
  port.reset();
  // bytes and refusal are written by the other thread without a lock, so they may be looked at
  // only after the join.
  reading.join();
  // A read that ran out its 2 s would return normally and leave refusal empty. This must be an
  // ASSERT because the next line dereferences it.
  ASSERT_TRUE(refusal.has_value()) << "read returned " << bytes.size() << " bytes";
  EXPECT_NE(refusal->find("closed"), std::string::npos) << *refusal;
}

TEST_F(PtyPort, AfterAnUnplugWritesRaiseTheSystemErrorAndCleanUpStillWorks) {
  openLink();
  device->hangUp();
  try {
    port->write("$GO\r\n");
    FAIL() << "write after hang-up succeeded";
  } catch (const PortError& e) {
    EXPECT_EQ(e.code(), EIO);
    EXPECT_STREQ(e.what(), std::strerror(EIO));
  }
  // With the device gone, these calls must still go through without throwing, and the port must
  // count as closed afterwards.
  port->flush();
  port->close();
  port->dispose();
  EXPECT_FALSE(port->isOpen());
}

// ------------------------------------------------------------------ reader ---

struct Events {
  std::string bytes;
  int chunks = 0;
  // Errors and ends are counted apart because they are separate events: an unplugged port gives
  // one error, and the end comes only when the reader is closed.
  int errors = 0;
  int ends = 0;
  int error_code = 0;
};

// Adds a reader on the opened port and tallies its signals in events. The signals are connected
// before listen() is called, so no chunk can be missed; each test starts the worker itself.
class PtyReader : public PtyPort {
 protected:
  void SetUp() override {
    PtyPort::SetUp();
    // A skip in the base class returns only from the base SetUp(). Without this check openLink()
    // would use a null port.
    if (IsSkipped()) return;
    openLink();
    reader = port->makeReader(500);
    QObject::connect(reader.get(), &PortReader::chunk, [this](const QByteArray& b) {
      events.bytes += b.toStdString();
      ++events.chunks;
    });
    QObject::connect(reader.get(), &PortReader::error, [this](int code, const QString&) {
      events.error_code = code;
      ++events.errors;
    });
    QObject::connect(reader.get(), &PortReader::ended, [this] { ++events.ends; });
  }

  // Starts the reader and returns its worker thread's id.
  pid_t listen() {
    // The worker is found as the one thread id that is new after listen(), so nothing else may
    // start a thread in between; a second new id fails the count.
    auto before = testing::threadIds();
    reader->listen();
    auto after = testing::threadIds();
    std::vector<pid_t> started;
    for (pid_t id : after)
      if (std::find(before.begin(), before.end(), id) == before.end()) started.push_back(id);
    EXPECT_EQ(started.size(), 1u);
    return started.empty() ? 0 : started.front();
  }

  static bool running(pid_t tid) {
    // Takes a fresh list on each call, so it can be polled until the worker is gone.
    auto ids = testing::threadIds();
    return std::find(ids.begin(), ids.end(), tid) != ids.end();
  }

  std::shared_ptr<PortReader> reader;
  Events events;
};

TEST_F(PtyReader, DeliversChunksInOrderThenOneErrorWhenUnplugged) {
  pid_t worker = listen();
  std::string sent;
  for (int i = 0; i < 40; ++i) {
    std::string line = "$IMU," + std::to_string(i) + ",0.5,-0.25,9.81\r\n";
    device->send(line);
    sent += line;
    if (i % 8 == 0) QTest::qWait(15);  // several wake-ups, so several chunks
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.bytes.size() >= sent.size(); }, 3000));
  EXPECT_EQ(events.bytes, sent);
  EXPECT_GT(events.chunks, 1);
  EXPECT_EQ(events.errors, 0);

  device->hangUp();
  // Waits for the first error only; the count is checked again after the pause below, which would
  // reveal a repeated one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.errors == 1; }, 3000));
  EXPECT_EQ(events.error_code, EIO);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(worker); }, 3000)) << "the worker thread did not end";
  QTest::qWait(700);  // longer than one wait of the worker
  EXPECT_EQ(events.errors, 1);
  EXPECT_EQ(events.ends, 0);  // an error is not the end of the stream; closing is

  reader->close();
  EXPECT_EQ(events.ends, 1);
}

// A sensor at its full rate: a packet every millisecond reaches the reader
// in at most one hand-over per 10 ms, every byte in order.
TEST_F(PtyReader, HandsOverAtMostOneChunkPer10Milliseconds) {
  listen();
  std::string sent;
  const auto start = std::chrono::steady_clock::now();
  // Each packet is 61 to 63 bytes, depending on the digits of i, and carries its number, so a lost
  // or swapped one shows in the comparison.
  for (int i = 0; i < 300; ++i) {
    const std::string packet = "[" + std::to_string(i) + std::string(58, 'p') + "]";
    device->send(packet);
    sent += packet;
    // Sleeps until a time counted from the start, not for a fixed span, so delays do not add up
    // and a late step is caught up.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(i + 1));
    if (i % 20 == 0) QCoreApplication::processEvents();
  }
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.bytes.size() >= sent.size(); }, 3000));
  EXPECT_EQ(events.bytes, sent);
  // For a run of 300 ms the limit is 30 + 3 = 33 chunks for 300 packets; the 3 leave room at the
  // edges. A slower run raises the limit with its measured time.
  EXPECT_LE(events.chunks, int(elapsed_ms / 10) + 3) << elapsed_ms << " ms";
  EXPECT_GT(events.chunks, 1);
}

TEST_F(PtyReader, ClosingEndsTheStreamAndStopsTheWorker) {
  pid_t worker = listen();
  device->send("$ORI,1,2,3\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.chunks == 1; }, 3000));

  reader->close();
  EXPECT_EQ(events.ends, 1);
  // Sent after the close, to show that the reader leaves it alone; the last line of the test
  // collects it from the port, which is still open.
  device->send("$ORI,4,5,6\r\n");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(worker); }, 3000)) << "the worker thread did not end";
  QTest::qWait(50);
  // A second close must not report the end again.
  reader->close();
  EXPECT_EQ(events.ends, 1);
  EXPECT_EQ(events.bytes, "$ORI,1,2,3\r\n");
  // The reader read nothing more: the bytes still wait in the port.
  EXPECT_EQ(port->read(100, 100), "$ORI,4,5,6\r\n");
}

TEST_F(PtyReader, ClosingThePortUnderAListeningReaderGivesOneError) {
  pid_t worker = listen();
  // Here the port is closed and not the reader, so the worker sees its port fail and reports that
  // as an error.
  port->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.errors == 1; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(worker); }, 3000));
  EXPECT_EQ(events.errors, 1);
}

TEST_F(PtyReader, DroppingAListeningReaderStopsItsWorker) {
  pid_t worker = listen();
  // No close() beforehand: dropping the reader must be enough to stop the worker.
  reader.reset();
  port->dispose();  // the worker still holds the library object until it ends
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(worker); }, 3000));
}

TEST_F(PtyReader, ASilentListenedReaderDoesNotSpin) {
  pid_t worker = listen();
  auto cpu_before = testing::threadCpuTime(worker);
  auto wall_before = std::chrono::steady_clock::now();
  // Nothing is sent meanwhile, so the CPU time used is what the worker spends on waiting.
  std::this_thread::sleep_for(2s);
  auto cpu_after = testing::threadCpuTime(worker);
  auto wall = std::chrono::steady_clock::now() - wall_before;
  ASSERT_TRUE(cpu_before && cpu_after);

  auto cpu = *cpu_after - *cpu_before;
  // Far below 1 % of the time: a tenth of that at most. Sanitized code
  // pays several times more per wake-up; 1 % still tells a spin (100 %).
  EXPECT_LT(cpu, wall / (kSanitized ? 100 : 1000));
  RecordProperty("worker_cpu_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(cpu).count()));
  RecordProperty("wall_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()));
  reader->close();
}

}  // namespace
}  // namespace zirn
