// The virtual sensor's faults end to end through the main window: each
// either leaves the user a clear console line or drop-down text, and no
// sample the sensor sent intact goes missing.
#include "app/main_window.h"
#include "connection/device_session.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"

#include "console_probe.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zirn {
namespace {

constexpr const char* kPort = "SIM1";
const QString kEntry = "ZIRN-Motion-T16 (SIM1)";
const std::string kCorrupted = "E > Data Corrupted!\r\n";

class SimulatorFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // A sample counts when it is whole: the sensor sends IMU and ORI.
    QObject::connect(&session.stream, &StreamReceiver::samplesDecoded, [this](const std::vector<Sample>& samples) {
      for (const Sample& sample : samples) received += sample.values.imu && sample.values.attitude;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // A sensor of its own for each case of a table.
  void plug(const sim::SensorOptions& options) {
    ports = std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{{kPort, options}});
    session.link.setPortSystem(ports);
  }
  void scanAndConnect() {
    ASSERT_TRUE(testing::scanAllPorts(window));
    const std::size_t before = state.console.all.appends();
    ASSERT_TRUE(testing::choosePort(window, kEntry));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::appendedSince(state.console.all, before, testing::kConnectedLine); }, 10000));
  }
  // GO, a few seconds of stream, and the last bytes in. The sensor is
  // stopped on its own side: STOP drains what is still on its way.
  void streamFor(int ms) {
    QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
    QTest::qWait(ms);
    ports->changeSensor(kPort, [](sim::VirtualSensor& sensor) { sensor.receive("$STOP\r\n"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ports->streaming(kPort); }, 3000));
    long long settled = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QTest::qWait(200);
          const bool still = settled == received;
          settled = received;
          return still;
        },
        5000));
  }
  bool errorLogged(const std::string& line) const {
    return testing::countLines(state.console.error, line) > 0;
  }

  testing::FastWorkflowClock clock{0.2};
  std::shared_ptr<sim::SimulatedPortSystem> ports;
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
  long long received = 0;
};

struct StreamFault {
  const char* name;
  bool high_speed;
  std::function<void(sim::SensorFaults&)> set;
  bool reported;  // the damage shows as "E > Data Corrupted!"
};

// Every sample the sensor sent is decoded: garbage before a line or packet
// is reported and skipped, cut and merged chunks are put back together.
TEST_F(SimulatorFaults, DamagedStreamsLoseNoIntactSample) {
  const StreamFault faults[] = {
      {"garbage between lines", false, [](sim::SensorFaults& f) { f.garbage_probability = 0.2; }, true},
      {"garbage between packets", true, [](sim::SensorFaults& f) { f.garbage_probability = 0.05; }, true},
      {"lines cut across chunks", false, [](sim::SensorFaults& f) { f.cut_probability = 0.5; }, false},
      {"packets cut across chunks", true, [](sim::SensorFaults& f) { f.cut_probability = 0.3; }, false},
      // At 1024 Hz many packets arrive merged in one chunk.
      {"packets merged in chunks", true, [](sim::SensorFaults&) {}, false},
  };
  for (const StreamFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    sim::SensorOptions options;
    options.high_speed = fault.high_speed;
    options.rate_hz = fault.high_speed ? 1024 : 51.2;
    fault.set(options.faults);
    received = 0;
    state.console.error = ConsoleList{};
    ASSERT_NO_FATAL_FAILURE(plug(options));
    ASSERT_NO_FATAL_FAILURE(scanAndConnect());
    ASSERT_NO_FATAL_FAILURE(streamFor(fault.high_speed ? 1500 : 3000));
    const long long sent = ports->counters(kPort).samples_sent;
    EXPECT_GT(sent, fault.high_speed ? 1000 : 100);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(errorLogged(kCorrupted), fault.reported);
    std::printf("%s: sent %lld, received %lld\n", fault.name, sent, received);
  }
}

// Replies too late for every read, and a sensor that answers nothing (a
// model this application does not support, replies cut by the read and a
// sensor silent when connected are tested with the connect sequence).
TEST_F(SimulatorFaults, LateOrMissingRepliesEndInAClearMessage) {
  sim::SensorOptions late;
  late.faults.late_reply_probability = 1.0;
  ASSERT_NO_FATAL_FAILURE(plug(late));
  // Offered by a scan that had its answers, then late while connecting.
  ports->changeSensor(kPort, [](sim::VirtualSensor& sensor) { sensor.setFaults({}); });
  ASSERT_TRUE(testing::scanAllPorts(window));
  ports->changeSensor(kPort, [&](sim::VirtualSensor& sensor) { sensor.setFaults(late.faults); });
  ASSERT_TRUE(testing::choosePort(window, kEntry));
  ASSERT_TRUE(QTest::qWaitFor([&] { return errorLogged(testing::kNoAnswerLine); }, 10000));
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  // Late everywhere, the scan finds nothing either, and says so.
  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.selected_port_label, "--No Device Found--");
  // Once it answers in time, the next scan and connect work.
  ports->changeSensor(kPort, [](sim::VirtualSensor& sensor) { sensor.setFaults({}); });
  ASSERT_NO_FATAL_FAILURE(scanAndConnect());
  EXPECT_EQ(state.identity.model, "ZIRN-Motion-T16");

  sim::SensorOptions mute;
  mute.faults.missing_reply_probability = 1.0;
  ASSERT_NO_FATAL_FAILURE(plug(mute));
  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.selected_port_label, "--No Device Found--");
  EXPECT_FALSE(state.scan.port_dropdown_enabled);
}

}  // namespace
}  // namespace zirn
