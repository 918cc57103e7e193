// Scan, connect, GO / STOP and a pulled cable, end to end through the top
// bar, against the in-process virtual sensors.
#include "app/main_window.h"
#include "connection/device_session.h"
#include "simulator/simulated_port_system.h"
#include "console_probe.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::countLines;
using sim::SensorKind;
using sim::SensorOptions;
using sim::SimulatedPortSystem;

// Both locked views are compared with this text exactly, capitals and exclamation mark included,
// so a change of wording in the application has to be made here too.
const std::string kAhrsOnly = "This Feature is for AHRS Models Only!";

// Gives the IMU-only kind a serial number of its own, so the identity check in its test cannot
// pass on the default sensor's "ZM16001042".
SensorOptions imuOnly() {
  SensorOptions o;
  o.kind = SensorKind::ImuOnly;
  o.serial_number = "ZM16KX00217";
  return o;
}

// Differs from the default sensor in its model name alone, so a scan that leaves it out can only
// have done so by that name.
SensorOptions otherModel() {
  SensorOptions o;
  o.model_name = "ZIRN-Motion-T32";
  return o;
}

// GoogleTest builds a new fixture for each test, so no session, window or port system carries
// over. Tests act through the window's widgets or the port system and read the outcome from the
// session's state. Until start() has run, system is null, so start() comes first in every test.
class SimulatedSensors : public ::testing::Test {
 protected:
  // Installs the virtual ports before the window is shown and before anything is scanned. A failed
  // ASSERT in this helper leaves the helper only; the calling test goes on unless it checks for
  // the failure.
  void start(const std::vector<sim::SimulatedSensor>& sensors) {
    system = std::make_shared<SimulatedPortSystem>(sensors);
    session.link.setPortSystem(system);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Scans, chooses the entry and waits until the connect sequence is done.
  void scanAndChoose(const QString& entry) {
    ASSERT_TRUE(testing::scanAllPorts(window));
    ASSERT_TRUE(testing::choosePort(window, entry));
    // Either closing line ends the wait, so a refused connection returns at once instead of using
    // up the five seconds. Success is therefore not implied: callers check for the connected line
    // themselves.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.console.all.back() == testing::kConnectedLine || state.console.all.back() == testing::kNoAnswerLine; },
        5000));
  }

  // Settings the sensor keeps, sent before the application sees it.
  void configure(const std::string& port, const std::vector<std::string>& commands) {
    // Talks to the sensor over its port directly, bypassing the session. Call it after start(),
    // which creates the port system, and before the application connects.
    auto handle = system->createPort(port);
    ASSERT_TRUE(handle->open());
    for (const std::string& command : commands) {
      handle->write(command);
      // rfind with position 0 is a prefix test: it gives 0 only when the reply begins with "$ERR".
      // Any other reply, an empty one included, gives another value and passes.
      EXPECT_NE(handle->read(60, 200).rfind("$ERR", 0), 0u) << command;
    }
    // Gives the port back so that the application can open it; the settings belong to the virtual
    // sensor and outlast this handle.
    handle->close();
  }

  // Members are built in this order and destroyed in reverse, so the clock is in place before the
  // session and window exist and outlives both.
  testing::FastWorkflowClock clock;
  std::shared_ptr<SimulatedPortSystem> system;
  DeviceSession session;
  // Refers into session, which must stay declared above it. The window comes last because it takes
  // the session by reference, and so it is also destroyed first.
  AppState& state = session.state;
  MainWindow window{session};
};

TEST_F(SimulatedSensors, AScanListsTheSupportedSensorAndNotAnotherModel) {
  start({{"SIM1", {}}, {"SIM3", otherModel()}});
  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.port_labels, std::vector<std::string>{"ZIRN-Motion-T16 (SIM1)"});
  EXPECT_EQ(state.scan.port_names, std::vector<std::string>{"SIM1"});
  QComboBox* combo = testing::portDropDown(window);
  // The scan's results reach the state before the drop-down is sure to show them, so the widget is
  // waited for separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  EXPECT_EQ(combo->placeholderText(), "Choose COM Port");
  EXPECT_EQ(testing::entryLabels(combo), QStringList{"ZIRN-Motion-T16 (SIM1)"});
  // The unsupported sensor is probed too, but the exact list shows that nothing more is sent to it
  // once its identity is known.
  EXPECT_EQ(system->counters("SIM3").recent_commands, (std::vector<std::string>{"$STOP", "$GETID"}));
}

TEST_F(SimulatedSensors, AScanWithoutASupportedSensorOffersNone) {
  start({{"SIM3", otherModel()}});
  ASSERT_TRUE(testing::scanAllPorts(window));
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->placeholderText() == "--No Device Found--"; }));
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(testing::entryLabels(combo), QStringList{"--No Device Found--"});
  // The single entry carries "None" as its data where a real entry would have a port, so the shown
  // label and the stored value are checked apart.
  EXPECT_EQ(combo->itemData(0).toString(), "None");
}

TEST_F(SimulatedSensors, ChoosingTheSensorReadsItsIdentityAndSettings) {
  start({{"SIM1", {}}});
  // These values have to show up again in the state after connecting. The 8 in $SETODR becomes 128
  // Hz below, which fits 1024 / 8, just as a divider of 64 gives 16 Hz in the console panel tests.
  configure("SIM1", {"$SETODR,10,8\r\n", "$SETACCELRANGE,15\r\n", "$SETGYRORANGE,2000\r\n",
                     "$SETACCELPARAMS,0.25,-0.5,2,1,1.5,0.75\r\n", "$SETFILTERON,0\r\n"});
  scanAndChoose("ZIRN-Motion-T16 (SIM1)");

  EXPECT_EQ(state.console.all.back(), testing::kConnectedLine);
  EXPECT_EQ(state.identity.model, "ZIRN-Motion-T16");
  EXPECT_EQ(state.identity.firmware, "1.4.2");
  EXPECT_EQ(state.identity.serial_number, "ZM16001042");
  EXPECT_EQ(state.settings.odr, 128.0);
  EXPECT_EQ(state.settings.odr_label, "128 Hz");
  EXPECT_EQ(state.view.graph_timer_min, -2.0);
  EXPECT_EQ(state.view.graph_timer_min_imu, -2.0);
  EXPECT_EQ(state.settings.stream_mode, StreamMode::text);
  EXPECT_EQ(state.settings.speed_type_label, "Low Speed");
  // The trailing space is part of the label: each output type adds its name and a space, so the
  // IMU-only model shows "IMU " with one as well.
  EXPECT_EQ(state.settings.output_types_label, "IMU ORI ");
  EXPECT_FALSE(state.settings.filter_usage);
  EXPECT_TRUE(state.settings.mag_usage);
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Not Calibrated!");
  EXPECT_EQ(state.view.magnetic_calibration_icon_color, colours::red);
  EXPECT_EQ(state.settings.accel_range_label, "15 g");
  EXPECT_EQ(state.view.accel_graph_limit, 15.0);
  EXPECT_EQ(state.settings.gyro_range_label, "2000 dps");
  EXPECT_EQ(state.view.gyro_graph_limit, 2000.0);
  // All six values differ, so two swapped fields would fail the comparison. Each is exact in
  // binary, which makes comparing doubles with == sound.
  const std::vector<double> params{state.calibration.accel_Ox, state.calibration.accel_Oy, state.calibration.accel_Oz,
                                   state.calibration.accel_thetax, state.calibration.accel_thetay, state.calibration.accel_thetaz};
  EXPECT_EQ(params, (std::vector<double>{0.25, -0.5, 2.0, 1.0, 1.5, 0.75}));
  // The texts keep at least one decimal: the 2 that was sent reads "2.0", while 0.25 stays as it
  // is.
  const std::vector<std::string> texts{state.calibration.accel_Ox_text, state.calibration.accel_Oy_text, state.calibration.accel_Oz_text,
                                       state.calibration.accel_thetax_text, state.calibration.accel_thetay_text, state.calibration.accel_thetaz_text};
  EXPECT_EQ(texts, (std::vector<std::string>{"0.25", "-0.5", "2.0", "1.0", "1.5", "0.75"}));
  EXPECT_FALSE(state.view.attitude_graph_locked);
  EXPECT_EQ(state.view.show_attitude_graph_icon_color, colours::green);

  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->isEnabled(); }));
  EXPECT_EQ(combo->placeholderText(), "ZIRN-Motion-T16 (SIM1)");
  EXPECT_FALSE(system->streaming("SIM1"));  // left stopped until GO
}

TEST_F(SimulatedSensors, TheImuOnlyModelLocksTheAttitudeViews) {
  start({{"SIM2", imuOnly()}});
  // Starts from angles other than zero, so the zeros checked below prove that connecting this
  // model resets them.
  state.samples.roll = state.samples.pitch = state.samples.yaw = 45.0;
  scanAndChoose("ZIRN-Motion-T16-KX-M (SIM2)");
  EXPECT_EQ(state.console.all.back(), testing::kConnectedLine);
  EXPECT_EQ(state.identity.serial_number, "ZM16KX00217");
  EXPECT_TRUE(state.view.attitude_graph_locked);
  EXPECT_TRUE(state.view.three_d_view_locked);
  EXPECT_FALSE(state.view.show_attitude_graph);
  EXPECT_TRUE(state.view.show_inertial_graph);
  EXPECT_EQ(state.view.show_attitude_graph_icon_color, colours::red);
  EXPECT_EQ(state.view.threeD_view_icon_color, colours::red);
  EXPECT_EQ(state.view.attitude_graph_tooltip, kAhrsOnly);
  EXPECT_EQ(state.view.three_d_view_tooltip, kAhrsOnly);
  EXPECT_EQ(state.samples.roll, 0.0);
  EXPECT_EQ(state.samples.pitch, 0.0);
  EXPECT_EQ(state.samples.yaw, 0.0);
  EXPECT_EQ(state.settings.output_types_label, "IMU ");
}

TEST_F(SimulatedSensors, GoStartsTheStreamAndStopEndsIt) {
  start({{"SIM1", {}}});
  scanAndChoose("ZIRN-Motion-T16 (SIM1)");
  // A leftover sample, so that the empty list after the click proves GO clears old data rather
  // than that none had arrived.
  state.samples.accY_data_list.append(9.0);
  QAbstractButton* go = testing::button(window, "GO_button");
  QAbstractButton* stop = testing::button(window, "STOP_button");

  QTest::mouseClick(go, Qt::LeftButton);
  // Checked right after the click, before the wait below gives new samples time to arrive.
  EXPECT_TRUE(state.samples.accY_data_list.empty());
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::green));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::white));
  // Acceleration comes from $IMU lines and roll from $ORI lines, so both lists must grow for the
  // whole text stream to count as running.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.samples.accX_data_list.size() >= 5 && state.samples.roll_data_list.size() >= 5; }, 3000));
  EXPECT_TRUE(system->streaming("SIM1"));

  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::white));
  EXPECT_EQ(testing::iconColour(stop), QColor::fromRgba(colours::red));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !system->streaming("SIM1"); }, 2000));
  QTest::qWait(100);  // the last samples sent before $STOP
  const std::size_t samples = state.samples.accX_data_list.size();
  QTest::qWait(200);
  // An unchanged count over 200 ms shows that the stream has really ended, beyond the simulator's
  // own flag.
  EXPECT_EQ(state.samples.accX_data_list.size(), samples);
  const auto sent = system->counters("SIM1").recent_commands;
  // Only the last two commands are compared, since the connect sequence has sent others before
  // them.
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{"$GO", "$STOP"}));
}

TEST_F(SimulatedSensors, PullingTheCableWhileStreamingIsReportedOnce) {
  start({{"SIM1", {}}});
  scanAndChoose("ZIRN-Motion-T16 (SIM1)");
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.samples.gyroZ_data_list.empty(); }, 2000));

  system->unplug("SIM1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return countLines(state.console.all, testing::kLostLine) > 0; }, 3000));
  // The wait above ends at the first report; this pause gives a second one time to appear before
  // the lines are counted.
  QTest::qWait(300);
  EXPECT_EQ(countLines(state.console.all, testing::kLostLine), 1);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(state.scan.selected_port_name, "");
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  EXPECT_TRUE(state.samples.gyroZ_data_list.empty());
  QComboBox* combo = testing::portDropDown(window);
  // The state is already reset here, but the drop-down follows on its own and needs a wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->placeholderText() == "--Sensor Connection Lost--"; }));
  EXPECT_FALSE(combo->isEnabled());
}

TEST_F(SimulatedSensors, ScanningWhileConnectedEndsTheConnectionAndResetsGoStop) {
  start({{"SIM1", {}}});
  scanAndChoose("ZIRN-Motion-T16 (SIM1)");
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return system->streaming("SIM1"); }, 2000));

  ASSERT_TRUE(testing::scanAllPorts(window));
  // Takes in the state left by the ended connection, before the button and the new scan's results
  // are checked.
  testing::expectEndedByScan(state);
  EXPECT_EQ(testing::iconColour(testing::button(window, "GO_button")), QColor::fromRgba(colours::white));
  // The scan stopped the stream on its way ("$STOP" while probing) and found the sensor again.
  EXPECT_FALSE(system->streaming("SIM1"));
  EXPECT_EQ(state.scan.port_labels, std::vector<std::string>{"ZIRN-Motion-T16 (SIM1)"});
}

TEST_F(SimulatedSensors, ASensorThatDoesNotAnswerIsClosedWithAnErrorLine) {
  SensorOptions mute;
  // A probability of 1.0 drops every reply, which makes the failure certain instead of random.
  mute.faults.missing_reply_probability = 1.0;
  start({{"SIM4", mute}});
  // Puts the entry into the list by hand: a scan identifies sensors by their $GETID reply, and
  // this one never gives any.
  testing::offerSensor(state, "ZIRN-Motion-T16 (SIM4)", "SIM4");
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (SIM4)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kNoAnswerLine; }, 5000));
  EXPECT_EQ(state.console.error.back(), testing::kNoAnswerLine);
  EXPECT_EQ(countLines(state.console.all, testing::kConnectedLine), 0);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_TRUE(system->createPort("SIM4")->open());  // nobody holds it any more
  // The connect sequence gives up after the unanswered identity request and asks for no settings.
  EXPECT_EQ(system->counters("SIM4").recent_commands, (std::vector<std::string>{"$STOP", "$GETID"}));
}

TEST_F(SimulatedSensors, RepliesLongerThanTheReadAreCut) {
  SensorOptions wordy;
  wordy.faults.long_replies = true;
  start({{"SIM5", wordy}});
  testing::offerSensor(state, "ZIRN-Motion-T16 (SIM5)", "SIM5");
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (SIM5)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kNoAnswerLine; }, 5000));
  // Exactly 60 characters, the length of one read. Model, firmware and serial number fit within
  // it, so this reply alone still looks valid; the rest stays in the port for the next read.
  EXPECT_EQ(state.identity.id_reply, "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042,0,0,0,0,0,0,0,0,0,0,0,0");
  // The connection failed, so no identity of it is kept.
  EXPECT_EQ(state.identity.serial_number, kDeviceNotConnected);
  // The state reply's read began with the rest of the identity reply, so
  // its fields are not the state's: the rate reads as 0 and is refused.
  EXPECT_EQ(state.settings.state_info_reply.size(), 60u);
  // Again a prefix test: the leftover zeros and line end come first, and the real state reply
  // starts only behind them.
  EXPECT_EQ(state.settings.state_info_reply.rfind(",0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n$STATEINFO,", 0), 0u);
  EXPECT_EQ(countLines(state.console.all, testing::kConnectedLine), 0);
  EXPECT_FALSE(session.link.isOpen());
}

// What the last connection left unfinished is not glued to the first line
// of the next one.
TEST_F(SimulatedSensors, AReconnectStartsWithoutTheLastConnectionsUnfinishedLine) {
  start({{"SIM1", {}}});
  // A failed ASSERT inside scanAndChoose would not stop this test by itself; the wrapper makes it
  // do so.
  ASSERT_NO_FATAL_FAILURE(scanAndChoose("ZIRN-Motion-T16 (SIM1)"));
  // Fed straight into the stream, past the port: one whole line, then an $ORI line with neither
  // its third value nor its line end.
  session.stream.receive("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,1,2");  // the cable was pulled here
  ASSERT_NO_FATAL_FAILURE(scanAndChoose("ZIRN-Motion-T16 (SIM1)"));
  ASSERT_EQ(state.console.all.back(), testing::kConnectedLine);
  // Counts every line ever appended, so it still moves when the log is full and drops its oldest
  // lines.
  const std::size_t errors = state.console.error.appends();
  // A kept remainder would turn the first line into "$ORI,1,2$IMU,1,2,...". The $ORI line after it
  // would still set roll to 4, so it is the unchanged error count that shows the remainder is
  // gone.
  session.stream.receive("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,4,5,6\r\n");
  EXPECT_EQ(state.console.error.appends(), errors);
  EXPECT_EQ(state.samples.roll, 4.0);
}

}  // namespace
}  // namespace zirn
