// Scan, connect, GO and a pulled cable through the real libserialport, with
// virtual sensors served on registered pseudo-terminals: run through
// tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/zirn_gui.h"
#include "serial/libserialport_port.h"
#include "simulator/pty_sensor_server.h"
#include "console_probe.h"
#include "plugged_sensor.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "virtual_tty.h"
#include "workflow_clock.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::countLines;
using testing::VirtualTty;

using testing::PluggedSensor;

class TopBarOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    session.link.setPortSystem(std::make_shared<LibSerialPortSystem>());
    ahrs = std::make_unique<PluggedSensor>(sim::SensorOptions{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void connectTo(const QString& entry) {
    ASSERT_TRUE(testing::choosePort(window, entry));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.Console_data_all.back() == testing::kConnectedLine || state.Console_data_all.back() == testing::kNoAnswerLine; },
        5000));
  }

  testing::FastWorkflowClock clock;
  DeviceSession session;
  AppState& state = session.state;
  ZirnGUI window{session};
  std::unique_ptr<PluggedSensor> ahrs;
};

TEST_F(TopBarOverPty, AScanListsTheSensorButNeitherAnotherModelNorASilentPort) {
  sim::SensorOptions other;
  other.model_name = "ZIRN-Motion-T32";
  PluggedSensor stranger(other);
  VirtualTty silent;

  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.selectableportsCOM, std::vector<std::string>{ahrs->device.name()});
  EXPECT_EQ(state.selected_port_label, "Choose COM Port");
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  EXPECT_EQ(testing::entryLabels(combo), QStringList{ahrs->entry("ZIRN-Motion-T16")});
  // The probe set the line up for itself: no flow control, modem lines down.
  const testing::LineSettings line = silent.lineSettings();
  EXPECT_EQ(line.baudrate, 921600u);
  EXPECT_EQ(line.data_bits, 8);
  EXPECT_FALSE(line.parity);
  EXPECT_FALSE(line.xon_xoff);
  EXPECT_FALSE(line.dtr);
  EXPECT_FALSE(line.rts);
  EXPECT_EQ(silent.receive(100, 50), "$STOP\r\n$GETID\r\n");
}

TEST_F(TopBarOverPty, ConnectThenGoStreamsUntilTheCableIsPulled) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  connectTo(ahrs->entry("ZIRN-Motion-T16"));
  ASSERT_EQ(state.Console_data_all.back(), testing::kConnectedLine);
  EXPECT_EQ(state.serial_number, "ZM16001042");
  EXPECT_EQ(state.odr_label, "51.2 Hz");
  EXPECT_EQ(state.graph_timer_min, -5.0);

  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.magX_data_list.size() >= 3 && state.yaw_data_list.size() >= 3; }, 3000));

  ahrs->unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return countLines(state.Console_data_all, testing::kLostLine) > 0; }, 3000));
  QTest::qWait(600);  // longer than the reader's wait: a second report would be in by now
  EXPECT_EQ(countLines(state.Console_data_all, testing::kLostLine), 1);
  EXPECT_FALSE(state.sensor_connected);
  EXPECT_TRUE(state.magX_data_list.empty());
  EXPECT_EQ(state.device_model, "--Device Not Connected--");
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->placeholderText() == "--Sensor Connection Lost--"; }));
  EXPECT_FALSE(combo->isEnabled());
}

TEST_F(TopBarOverPty, ScanningWhileConnectedEndsTheConnection) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  connectTo(ahrs->entry("ZIRN-Motion-T16"));
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.accX_data_list.empty(); }, 3000));

  ASSERT_TRUE(testing::scanAllPorts(window));
  testing::expectEndedByScan(state);
  EXPECT_EQ(state.selectableportsCOM, std::vector<std::string>{ahrs->device.name()});
}

TEST_F(TopBarOverPty, APortThatNeverAnswersIsClosedWithAnErrorLine) {
  VirtualTty silent;
  testing::offerSensor(state, "ZIRN-Motion-T16 (" + silent.name() + ")", silent.name());
  connectTo(QString::fromStdString(state.selectableports[0]));
  EXPECT_EQ(state.Console_data_all.back(), testing::kNoAnswerLine);
  EXPECT_EQ(state.Console_data_error.back(), testing::kNoAnswerLine);
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_FALSE(state.sensor_connected);
  EXPECT_EQ(silent.receive(100, 50), "$STOP\r\n$GETID\r\n");
}

}  // namespace
}  // namespace zirn
