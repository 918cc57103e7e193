// The one owner of the port: sends, queries and sections, in the order the
// sensor sees them, and what the console makes of them.
#include "connection/device_session.h"
#include "console/typed_command.h"
#include "console_probe.h"
#include "scripted_port.h"
#include "serial/sensor_commands.h"
#include "serial/sensor_link.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::ScriptedPort;
using testing::ScriptedPortSystem;

// Members are initialised in the order they are declared, so the scripted port is known under COM5
// before the session takes the port system, and link and state can refer into a session that
// already exists. The $GETID answer is scripted in the constructor body, before any test opens the
// port.
struct Linked {
  Linked() { port->answer("$GETID\r\n", "$ID,ZIRN-Motion-T16,2.4.1,ZM160042\r\n"); }
  void open() { session.link.open("COM5"); }

  std::shared_ptr<ScriptedPortSystem> ports = std::make_shared<ScriptedPortSystem>();
  std::shared_ptr<ScriptedPort> port = ports->add("COM5");
  DeviceSession session{ports};
  SensorLink& link = session.link;
  AppState& state = session.state;
};

TEST(SensorLink, SendWritesOnlyToAnOpenPortButAlwaysLogs) {
  Linked l;
  l.link.send("$GO\r\n");
  EXPECT_TRUE(l.port->writes().empty());
  EXPECT_EQ(l.state.console.sent.back(), "H > $GO\r\n");

  l.open();
  l.link.send("$STOP\r\n");
  EXPECT_EQ(l.port->writes(), std::vector<std::string>{"$STOP\r\n"});
  EXPECT_EQ(l.state.console.all.back(), "H > $STOP\r\n");
  // The two sends account for two of the three entries. The third is there without them, as the
  // silent send test shows with its size of 1 before any logged send. The sizes further down count
  // it too.
  EXPECT_EQ(l.state.console.sent.size(), 3u);

  // Closed again: logged, nothing written anywhere.
  l.link.close();
  l.link.send("$GO\r\n");
  EXPECT_EQ(l.port->writes().size(), 1u);
  EXPECT_EQ(l.state.console.sent.size(), 4u);
}

TEST(SensorLink, ARefusedWriteIsLoggedAsSentThenAsAnError) {
  Linked l;
  l.open();
  l.port->refuse_writes = true;

  l.link.send("$GO\r\n");
  // Entry 0 was there before the send, so the checks start at index 1. The line is logged as sent
  // although the write failed, and the error follows it.
  ASSERT_EQ(l.state.console.all.size(), 3u);
  EXPECT_EQ(l.state.console.all[1], "H > $GO\r\n");
  EXPECT_EQ(l.state.console.all[2], "E > Port error: Input/output error\r\n");
  EXPECT_EQ(l.state.console.error.back(), l.state.console.all[2]);
}

TEST(SensorLink, ASilentSendIsWrittenButNotLogged) {
  Linked l;
  l.open();
  QSignalSpy sent(&l.link, &SensorLink::lineSent);
  l.link.sendSilently(stopCommand());
  // The length is given because the block holds a zero byte. Built from the literal alone, the
  // string would end after the first byte.
  const std::string block("\x01\x00\xff", 3);
  l.link.sendSilently(block);
  EXPECT_EQ(l.port->writes(), (std::vector<std::string>{"$STOP\r\n", block}));
  EXPECT_EQ(sent.count(), 0);
  EXPECT_EQ(l.state.console.all.size(), 1u);

  // A refused one is not lost silently either.
  l.port->refuse_writes = true;
  l.link.sendSilently(stopCommand());
  EXPECT_EQ(l.state.console.all.back(), "E > Port error: Input/output error\r\n");
  // The error goes to the full log and the error list, while the sent list keeps the size it had
  // before the silent sends.
  EXPECT_EQ(l.state.console.sent.size(), 1u);
}

TEST(SensorLink, AQueryWritesTheCommandThenMakesOneReadOfTheStatedSize) {
  Linked l;
  l.open();
  // 70 bytes where 60 are read: the tail starts the next read.
  const std::string state = "$STATEINFO,100.0,LS,3,Y,N,1,1,1,SOME-VERY-LONG-TRAILING-FIELD-TEXT\r\n";
  ASSERT_GT(state.size(), 60u);
  l.port->answer("$GETSTATEINFO\r\n", state);

  const Reply first = QCoro::waitFor(l.link.query(getStateInfoCommand(), 60, 100));
  EXPECT_EQ(l.port->writes(), std::vector<std::string>{"$GETSTATEINFO\r\n"});
  // Each entry pairs the byte count with the timeout in ms. A single entry shows that the query
  // does not go on reading until the line ends, so a long reply is cut at the stated size.
  EXPECT_EQ(l.port->read_requests, (std::vector<std::pair<std::size_t, int>>{{60, 100}}));
  EXPECT_EQ(first.text, state.substr(0, 60));
  // Fields count from 0 with the command name, so field 8 is the last of the three ones after Y
  // and N. It lies within the first 60 bytes and survives the cut.
  EXPECT_EQ(first.field(8), "1");

  // Taking a section by hand allows a read without a command before it, which query() would send.
  // The link comes in as a parameter, so the reference is kept in the coroutine frame; a capture
  // would live in the lambda object, which would then have to outlast the task.
  auto readAgain = [](SensorLink& link) -> QCoro::Task<Reply> {
    LinkSection section = co_await link.exclusive();
    co_return toReply(co_await section.read(60, 100));
  };
  const Reply second = QCoro::waitFor(readAgain(l.link));
  EXPECT_EQ(second.text, state.substr(60));
  // The text keeps its line end, the fields do not: of the size - 60 remaining bytes, the last two
  // are CR and LF, hence size - 62.
  EXPECT_EQ(second.fields, std::vector<std::string>{state.substr(60, state.size() - 62)});
}

// Whether a query raised PortError to the coroutine awaiting it.
QCoro::Task<bool> queryRaises(SensorLink& link) {
  try {
    co_await link.query(getIdCommand(), 60, 100);
  } catch (const PortError&) {
    co_return true;
  }
  co_return false;
}

TEST(SensorLink, PortErrorsReachTheAwaitingCaller) {
  Linked l;
  l.open();
  l.port->refuse_writes = true;
  EXPECT_TRUE(QCoro::waitFor(queryRaises(l.link)));
  // The write fails first, so the read is never tried. The section must be given up on this path
  // too, or every later query would wait for good.
  EXPECT_EQ(l.port->reads, 0);
  EXPECT_FALSE(l.link.busy());
  l.link.close();
  // On a closed port a query raises, unlike send(), which only logs the line.
  EXPECT_TRUE(QCoro::waitFor(queryRaises(l.link)));
  EXPECT_FALSE(l.link.busy());
}

TEST(SensorLink, ATypedCommandSentWhileAQueryWaitsIsWrittenAfterItsReplyWasRead) {
  Linked l;
  l.open();
  l.port->read_delay_ms = 100;  // the sensor takes its time

  // The task starts running at the call and not when it is awaited, so the link is already busy on
  // the next line.
  QCoro::Task<Reply> query = l.link.query(getIdCommand(), 60, 100);
  EXPECT_TRUE(l.link.busy());
  submitTypedCommand(l.session, "$GO");
  // 30 ms is well inside the 100 ms read delay, so the query still has the port when the events
  // are checked. Waiting also runs the event loop, which gives a wrongly early write the chance to
  // show up.
  QTest::qWait(30);
  for (const std::string& event : l.port->events()) EXPECT_NE(event, "write $GO\r\n");

  const Reply reply = QCoro::waitFor(query);
  EXPECT_EQ(reply.field(1), "ZIRN-Motion-T16");
  EXPECT_FALSE(l.link.busy());
  EXPECT_EQ(l.port->events(), (std::vector<std::string>{"write $GETID\r\n", "read 60", "write $GO\r\n"}));
  // Logged once written.
  EXPECT_EQ(l.state.console.sent.back(), "H > $GO\r\n");
}

TEST(SensorLink, ASectionKeepsThePortForItsWholeStepList) {
  Linked l;
  l.open();
  auto steps = [](SensorLink& link) -> QCoro::Task<std::string> {
    // The section is a local of the coroutine, so the port is released when the coroutine ends.
    // Lines sent by others meanwhile are held back until then and written in the order they came,
    // logged or silent.
    LinkSection section = co_await link.exclusive();
    section.write("A");
    link.send("B\r\n");   // someone else's line: after the section
    link.sendSilently("b");
    const std::string got = co_await section.read(10, 20);
    section.write("C");
    co_return got;
  };
  // Only 3 bytes are there where 10 are asked for. The read hands over what it has instead of
  // failing.
  l.port->feed("xyz");
  EXPECT_EQ(QCoro::waitFor(steps(l.link)), "xyz");
  EXPECT_EQ(l.port->events(),
            (std::vector<std::string>{"write A", "read 10", "write C", "write B\r\n", "write b"}));
}

TEST(SensorLink, SectionsTakeTurnsInTheOrderTheyAsked) {
  Linked l;
  l.open();
  l.port->read_delay_ms = 20;
  auto first = l.link.query(getIdCommand(), 60, 100);
  // This query starts while the first still has the port and has to queue. Without the queue its
  // $STOP would show up before "read 60".
  auto second = l.link.query(stopCommand(), 5, 100);
  QCoro::waitFor(first);
  QCoro::waitFor(second);
  EXPECT_EQ(l.port->events(), (std::vector<std::string>{"write $GETID\r\n", "read 60", "write $STOP\r\n", "read 5"}));
}

TEST(SensorLink, TheListenerIsPausedWhileAQueryHasThePort) {
  Linked l;
  l.open();
  QSignalSpy chunks(&l.link, &SensorLink::chunkReceived);
  l.link.listen();
  l.port->feed("$ORI,1,0,0\r\n");
  // The first chunk proves that the listener is running. The count of 1 further down therefore
  // means that it was held off during the query.
  ASSERT_TRUE(chunks.wait(500));

  l.port->read_delay_ms = 50;
  QCoro::Task<Reply> query = l.link.query(getIdCommand(), 60, 100);
  const Reply reply = QCoro::waitFor(query);
  EXPECT_EQ(reply.text, "$ID,ZIRN-Motion-T16,2.4.1,ZM160042\r\n");
  // Lets the event loop run, so that a chunk wrongly taken from the reply would be counted before
  // the check.
  QTest::qWait(20);
  EXPECT_EQ(chunks.count(), 1) << "the stream took the reply";

  // Listening again afterwards.
  EXPECT_TRUE(l.link.listening());
  l.port->feed("$ORI,2,0,0\r\n");
  ASSERT_TRUE(chunks.wait(500));
  EXPECT_EQ(chunks.back().at(0).toByteArray(), QByteArray("$ORI,2,0,0\r\n"));
}

TEST(SensorLink, AfterStopListeningNoSectionBringsTheListenerBack) {
  Linked l;
  l.open();
  QSignalSpy chunks(&l.link, &SensorLink::chunkReceived);
  l.link.listen();
  auto section_without_listener = [](SensorLink& link, testing::ScriptedPort& port) -> QCoro::Task<std::string> {
    LinkSection section = co_await link.exclusive();
    // Taking the section has already paused the listener. Stopping it now must also cancel the
    // resume at the end of the section, or the listener would swallow the $IMU,1 line below.
    link.stopListening();
    port.feed("$OK\r\n");
    co_return co_await section.read(20, 20);
  };
  EXPECT_EQ(QCoro::waitFor(section_without_listener(l.link, *l.port)), "$OK\r\n");
  EXPECT_FALSE(l.link.listening());
  EXPECT_TRUE(l.link.isOpen());
  l.port->feed("$IMU,1\r\n");
  QTest::qWait(50);
  EXPECT_EQ(chunks.count(), 0);
  EXPECT_EQ(l.port->pendingInput(), "$IMU,1\r\n") << "left for whoever reads next";
  l.link.listen();
  l.port->feed("$IMU,2\r\n");
  // Only the arrival of a chunk is checked and not its text, since $IMU,1 was still pending when
  // listening began again.
  ASSERT_TRUE(chunks.wait(500));
}

TEST(SensorLink, CloseIsTheOneTeardownAndALaterFailureIsNoLoss) {
  Linked l;
  l.open();
  QSignalSpy lost(&l.link, &SensorLink::lost);
  l.link.listen();
  l.link.close();
  EXPECT_FALSE(l.link.isOpen());
  EXPECT_EQ(l.link.portName(), "");
  EXPECT_EQ(l.port->flushes, 1);
  EXPECT_EQ(l.port->closes, 1);
  EXPECT_EQ(l.port->disposes, 1);
  l.port->dropLink();
  // A loss signal could arrive through the event loop, so it gets time to do so before the count
  // is checked.
  QTest::qWait(20);
  EXPECT_EQ(lost.count(), 0);
}

TEST(SensorLink, APortThatDoesNotOpenLeavesTheLinkClosed) {
  Linked l;
  l.port->refuse_open = true;
  EXPECT_THROW(l.open(), PortError);
  EXPECT_FALSE(l.link.isOpen());
  // Closing a link that never opened is allowed and does not touch the port, hence no flush.
  l.link.close();
  EXPECT_EQ(l.port->flushes, 0);
  EXPECT_THROW(l.link.open("COM99"), PortError);  // a name the system does not know
}

}  // namespace
}  // namespace zirn
