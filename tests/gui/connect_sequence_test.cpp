// The connect sequence against a scripted port: every write and read in
// order, what each reply fills in, and how it fails.
#include "app/follow_device_model.h"
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "console_probe.h"
#include "scripted_port.h"
#include "state/app_state.h"
#include "workflow_clock.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::countLines;
using testing::ScriptedPort;
using testing::ScriptedPortSystem;
using testing::SensorScript;

// Each test scripts the sensor's replies, runs one or more connects to their end and then compares
// the port's record of writes and reads with what landed in the session's state. The port is the
// shared object the session opens, so a test can change answers, refuse writes or drop the link
// between steps.
class ConnectSequence : public ::testing::Test {
 protected:
  // The scan lists are filled by hand because no scan runs here. A label and its port name sit at
  // the same index, and the device count must agree with both lists, since connecting to "COM5" is
  // expected to select the label "ZIRN-Motion-T16 (COM5)".
  ConnectSequence() {
    followDeviceModel(session);
    sensor = ports->add("COM5");
    state.scan.port_labels = {"ZIRN-Motion-T16 (COM5)"};
    state.scan.port_names = {"COM5"};
    state.scan.found_device_count = 1;
    state.scan.port_dropdown_enabled = true;
  }

  // Blocks while running the event loop until the coroutine has finished, so the expectations that
  // follow see the final state, whether the connect succeeded or failed.
  void connect(const std::string& value) { QCoro::waitFor(connectToSensor(session, value)); }

  // Declaration order matters from here on: the session is built from the port system, and the
  // state reference binds into the session, so each must come after what it uses. The clock comes
  // first and so outlives the session.
  testing::FastWorkflowClock clock;
  std::shared_ptr<ScriptedPortSystem> ports = std::make_shared<ScriptedPortSystem>();
  std::shared_ptr<ScriptedPort> sensor;
  DeviceSession session{ports};
  AppState& state = session.state;
};

// The happy path, with the default script. One graph value is put in beforehand so that the empty
// list at the end proves the connect cleared it.
TEST_F(ConnectSequence, AsksInOrderAndFillsTheState) {
  testing::scriptSensor(*sensor);
  state.samples.roll_data_list.append(4.0);
  connect("COM5");

  // The order is part of the contract: "$STOP" goes out before any question is asked, and the
  // identity is read before the settings.
  EXPECT_EQ(sensor->writes(), (std::vector<std::string>{"$STOP\r\n", "$GETID\r\n", "$GETSTATEINFO\r\n",
                                                        "$GETACCELRANGE\r\n", "$GETGYRORANGE\r\n",
                                                        "$GETACCELPARAMS\r\n", "$GETODRINFO\r\n"}));
  // The first number is the most bytes one read may take: 1500 after "$STOP", 600 for the
  // accelerometer parameters and 60 for the other replies.
  EXPECT_EQ(sensor->read_requests, (std::vector<std::pair<std::size_t, int>>{
                                       {1500, 100}, {60, 100}, {60, 100}, {60, 100}, {60, 100}, {600, 100}, {60, 100}}));
  // Each read comes right after its command's write.
  EXPECT_EQ(sensor->events(), (std::vector<std::string>{
                                  "write $STOP\r\n", "read 1500", "write $GETID\r\n", "read 60",
                                  "write $GETSTATEINFO\r\n", "read 60", "write $GETACCELRANGE\r\n", "read 60",
                                  "write $GETGYRORANGE\r\n", "read 60", "write $GETACCELPARAMS\r\n", "read 600",
                                  "write $GETODRINFO\r\n", "read 60"}));
  ASSERT_TRUE(sensor->last_config);
  EXPECT_EQ(sensor->last_config->baudrate, 921600);
  EXPECT_FALSE(sensor->last_config->scan_flow_control);

  EXPECT_EQ(state.scan.selected_port_label, "ZIRN-Motion-T16 (COM5)");
  EXPECT_EQ(state.scan.selected_port_name, "COM5");
  EXPECT_FALSE(state.scan.port_dropdown_enabled);
  EXPECT_TRUE(state.connection.sensor_connected);
  EXPECT_TRUE(session.link.isOpen());
  EXPECT_TRUE(session.link.listening());
  EXPECT_EQ(state.identity.id_reply, "$ID,ZIRN-Motion-T16,2.4.1,ZM160042\r\n");
  EXPECT_EQ(state.identity.model, "ZIRN-Motion-T16");
  EXPECT_EQ(state.identity.firmware, "2.4.1");
  EXPECT_EQ(state.identity.serial_number, "ZM160042");
  EXPECT_EQ(state.settings.state_info_array.size(), 9u);
  EXPECT_EQ(state.settings.odr, 100.0);
  EXPECT_EQ(state.settings.odr_selected, 100.0);
  EXPECT_EQ(state.settings.odr_label, "100 Hz");
  // The graph's left edge is -256 divided by the output rate: -256 / 100 = -2.56.
  EXPECT_DOUBLE_EQ(state.view.graph_timer_min, -2.56);
  EXPECT_DOUBLE_EQ(state.view.graph_timer_min_imu, -2.56);
  EXPECT_EQ(state.settings.stream_mode, StreamMode::text);
  EXPECT_EQ(state.settings.stream_mode_setting, StreamMode::text);
  EXPECT_EQ(state.settings.speed_type_label, "Low Speed");
  EXPECT_EQ(state.settings.output_config, 3);
  // The mask is read bit by bit from the lowest: 3 is binary 000011, so the first two of the six
  // types are on. The label joins their names with a space after each, which is why it ends in
  // one.
  EXPECT_EQ(state.settings.selected_output_data_types, (std::vector<bool>{true, true, false, false, false, false}));
  EXPECT_EQ(state.settings.output_types_label, "IMU ORI ");
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::green);
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Calibrated.");
  EXPECT_EQ(state.view.magnetic_calibration_icon_color, colours::red);
  EXPECT_EQ(state.calibration.mag_calibration_status, "Not Calibrated!");
  EXPECT_TRUE(state.settings.mag_usage);
  EXPECT_EQ(state.settings.mag_usage_label, "True");
  EXPECT_TRUE(state.settings.accel_usage);
  EXPECT_FALSE(state.settings.filter_usage);
  EXPECT_EQ(state.settings.accel_range, 16.0);
  EXPECT_EQ(state.view.accel_graph_limit, 16.0);
  EXPECT_EQ(state.settings.accel_range_label, "16 g");
  EXPECT_EQ(state.settings.gyro_range, 2000.0);
  EXPECT_EQ(state.view.gyro_graph_limit, 2000.0);
  EXPECT_EQ(state.settings.gyro_range_label, "2000 dps");
  EXPECT_EQ(state.calibration.accel_Ox, 0.01);
  EXPECT_EQ(state.calibration.accel_Oy, -0.02);
  EXPECT_EQ(state.calibration.accel_Oz, 2.0);
  EXPECT_EQ(state.calibration.accel_thetax, 1.0);
  EXPECT_EQ(state.calibration.accel_thetay, 1.0005);
  EXPECT_EQ(state.calibration.accel_thetaz, 0.9995);
  // The texts keep at least one decimal, so 2.0 reads "2.0" and not "2", unlike the rate and range
  // labels, where 100.0 becomes "100 Hz".
  EXPECT_EQ(state.calibration.accel_Ox_text, "0.01");
  EXPECT_EQ(state.calibration.accel_Oz_text, "2.0");
  EXPECT_EQ(state.calibration.accel_thetax_text, "1.0");
  EXPECT_EQ(state.calibration.accel_thetaz_text, "0.9995");
  EXPECT_TRUE(state.samples.roll_data_list.empty());
  EXPECT_EQ(state.console.all.back(), testing::kConnectedLine);
  EXPECT_EQ(countLines(state.console.error, testing::kNoAnswerLine), 0);
  EXPECT_TRUE(session.link.connectionCheckStarted());
}

// The counterpart of the default reply, field by field: HS selects binary streaming, mask 63 has
// all six bits set, N and Y colour the gyroscope icon red and the magnetic one green, and 0,0,1
// switch both usages off and the filter on. A fractional rate keeps its fraction in the label.
TEST_F(ConnectSequence, HighSpeedAndOtherFlagTextsFollowTheStateReply) {
  testing::scriptSensor(*sensor, {.state_info = "$STATEINFO,512.5,HS,63,N,Y,0,0,1\r\n"});
  connect("COM5");
  EXPECT_EQ(state.settings.stream_mode, StreamMode::binary);
  EXPECT_EQ(state.settings.speed_type_label, "High Speed");
  EXPECT_EQ(state.settings.output_types_label, "IMU ORI ROT QUAT DQ DV ");
  EXPECT_EQ(state.settings.odr_label, "512.5 Hz");
  EXPECT_DOUBLE_EQ(state.view.graph_timer_min, -256 / 512.5);
  EXPECT_FALSE(state.settings.mag_usage);
  EXPECT_EQ(state.settings.mag_usage_label, "False");
  EXPECT_FALSE(state.settings.accel_usage);
  EXPECT_TRUE(state.settings.filter_usage);
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::red);
  EXPECT_EQ(state.view.magnetic_calibration_icon_color, colours::green);

  // Texts the sensor does not use leave what was there.
  state.settings.speed_type_label = "kept";
  // The rate and the mask are still valid here, so the connect succeeds. XX, ? and 2 match none of
  // the known texts, and the values from the first connect must survive: binary mode, magnetometer
  // unused, red gyroscope icon.
  sensor->answer("$GETSTATEINFO\r\n", "$STATEINFO,100,XX,1,?,?,2,2,2\r\n");
  // A connect leaves the dropdown disabled, so it is enabled again to restore the situation in
  // which a port can be chosen.
  state.scan.port_dropdown_enabled = true;
  connect("COM5");
  EXPECT_EQ(state.console.all.back(), testing::kConnectedLine);
  EXPECT_EQ(state.settings.stream_mode, StreamMode::binary);
  EXPECT_EQ(state.settings.speed_type_label, "kept");
  EXPECT_FALSE(state.settings.mag_usage);
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::red);
}

// Only the model text in the identity reply differs from the default script. The angles start at
// 30 so that the zeros afterwards can only come from the connect.
TEST_F(ConnectSequence, TheImuOnlyModelLocksTheAttitudeViews) {
  testing::scriptSensor(*sensor, {.model = "ZIRN-Motion-T16-KX-M"});
  state.samples.roll = state.samples.pitch = state.samples.yaw = 30.0;
  connect("COM5");
  EXPECT_TRUE(state.view.attitude_graph_locked);
  EXPECT_TRUE(state.view.three_d_view_locked);
  EXPECT_EQ(state.view.show_attitude_graph_icon_color, colours::red);
  EXPECT_EQ(state.view.threeD_view_icon_color, colours::red);
  EXPECT_EQ(state.view.attitude_graph_tooltip, "This Feature is for AHRS Models Only!");
  EXPECT_EQ(state.view.three_d_view_tooltip, "This Feature is for AHRS Models Only!");
  EXPECT_EQ(state.samples.roll, 0.0);
  EXPECT_EQ(state.samples.yaw, 0.0);
}

// Choosing the "no device" entry opens no port and, unlike an attempt on a real port, leaves the
// dropdown enabled and the selected label alone.
TEST_F(ConnectSequence, NoneOnlyClearsTheGraphLists) {
  state.scan.found_device_count = 0;
  state.scan.selected_port_label = "--No Device Found--";
  state.samples.magZ_data_list.append(5.0);
  connect(kNoDeviceValue);
  EXPECT_TRUE(state.samples.magZ_data_list.empty());
  EXPECT_EQ(state.scan.selected_port_label, "--No Device Found--");
  EXPECT_TRUE(state.scan.port_dropdown_enabled);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(sensor->opens, 0);
  EXPECT_EQ(state.console.all.size(), 1u);
}

// One way for the sequence to fail: a script with at most one reply spoiled, or a command whose
// write is refused. An empty refused_write means no write is refused. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct BadAnswer {
  std::string name;
  SensorScript sensor;
  std::string refused_write;
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class ConnectSequenceFails : public ConnectSequence, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(ConnectSequenceFails, ClosesThePortAndSaysSo) {
  const BadAnswer& bad = GetParam();
  testing::scriptSensor(*sensor, bad.sensor);
  // An empty model stands for a sensor that stays silent: the scripted identity reply is replaced
  // by an empty one.
  if (bad.sensor.model.empty()) sensor->answer("$GETID\r\n", "");
  sensor->refuse_write_of = bad.refused_write;
  connect("COM5");

  EXPECT_FALSE(sensor->isOpen());
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_FALSE(state.scan.port_dropdown_enabled);
  // No half-read identity is left for the information dialog to show.
  EXPECT_EQ(state.identity.model, kDeviceNotConnected);
  EXPECT_EQ(state.identity.firmware, kDeviceNotConnected);
  EXPECT_EQ(state.identity.serial_number, kDeviceNotConnected);
  EXPECT_EQ(countLines(state.console.all, testing::kConnectedLine), 0);
  EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
  EXPECT_EQ(state.console.error.back(), testing::kNoAnswerLine);
  // Nothing listens: bytes from the sensor go nowhere.
  sensor->feed("$ORI,1,2,3\r\n");
  // Lets the event loop run, so that a listener left attached would have time to take the bytes;
  // they must still be pending afterwards.
  QTest::qWait(20);
  EXPECT_EQ(sensor->pendingInput(), "$ORI,1,2,3\r\n");
}

// The rows fail at different depths of the sequence. The identity without a serial ends its line
// inside the model text, leaving two fields after "$ID". "16g" must be refused, not read as 16.
// Five parameters are one short of the six offsets and factors. A rate of zero is a number but
// fails too; the graph's left edge is a division by the rate. The last row has good replies
// throughout and fails on the write alone.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConnectSequenceFails,
    ::testing::Values(
        BadAnswer{"no_identity", {.model = ""}, ""},
        BadAnswer{"identity_without_serial", {.model = "ZIRN-Motion-T16,2.4.1\r\n$X"}, ""},
        BadAnswer{"state_without_mask", {.state_info = "$STATEINFO,100,LS\r\n"}, ""},
        BadAnswer{"mask_not_a_number", {.state_info = "$STATEINFO,100,LS,x3,Y,N,1,1,0\r\n"}, ""},
        BadAnswer{"range_not_a_number", {.accel_range = "$ACCELRANGE,16g\r\n"}, ""},
        BadAnswer{"five_parameters", {.accel_params = "$ACCELPARAMS,0,0,0,1,1\r\n"}, ""},
        BadAnswer{"state_without_flags", {.state_info = "$STATEINFO,100,LS,3,Y\r\n"}, ""},
        BadAnswer{"rate_of_zero", {.state_info = "$STATEINFO,0,LS,3,Y,N,1,1,0\r\n"}, ""},
        BadAnswer{"refused_write", {}, "$GETGYRORANGE\r\n"}),
    [](const auto& info) { return info.param.name; });

// The console says the same whatever failed; only a port the user may not
// open is reported further, for the app to explain.
TEST_F(ConnectSequence, OnlyARefusedAccessIsReportedAsSuch) {
  struct Case {
    const char* name;
    bool refuse_access, refuse_open;
    const char* refused_write;
    int reports;
  };
  // All three failures must end in the same console line; they differ only in the number of
  // portAccessDenied signals, one for the refused access and none for a busy port or a failed
  // write.
  for (const Case& c : {Case{"access", true, false, "", 1}, Case{"busy", false, true, "", 0},
                        Case{"write", false, false, "$GETID\r\n", 0}}) {
    SCOPED_TRACE(c.name);
    testing::scriptSensor(*sensor);
    // All three refusals are set on each pass, because the port is shared by the cases and would
    // otherwise keep the previous one's.
    sensor->refuse_access = c.refuse_access;
    sensor->refuse_open = c.refuse_open;
    sensor->refuse_write_of = c.refused_write;
    std::vector<std::string> reported;
    auto watch = QObject::connect(&session, &DeviceSession::portAccessDenied,
                                  [&](const std::string& port) { reported.push_back(port); });
    connect("COM5");
    // The lambda holds a reference to this pass's vector, so it must be disconnected before the
    // vector goes out of scope.
    QObject::disconnect(watch);
    // Builds as many copies of "COM5" as there should be reports: one copy for a count of 1, an
    // empty list for 0.
    EXPECT_EQ(reported, std::vector<std::string>(c.reports, "COM5"));
    EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
    EXPECT_FALSE(state.connection.sensor_connected);
  }
}

TEST_F(ConnectSequence, AStateReplyLongerThan60BytesIsCutAndItsTailReadNext) {
  // The nine fields take 30 bytes with their commas, the padding 31 and the line end 2, which
  // makes 63. A 60-byte read therefore leaves "g\r\n" in the port. The fields themselves all
  // arrive, so the state reply is accepted and the failure shows up only at the next query.
  const std::string long_state = "$STATEINFO,100,LS,3,Y,N,1,1,0,padding-padding-padding-padding\r\n";
  ASSERT_GT(long_state.size(), 60u);
  testing::scriptSensor(*sensor, {.state_info = long_state});
  connect("COM5");
  EXPECT_EQ(state.settings.state_info_reply, long_state.substr(0, 60));
  // The range query read the tail first: its field 1 is not a number.
  EXPECT_EQ(state.settings.accel_range_label, "Set Accel Range");
  EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
  EXPECT_FALSE(sensor->isOpen());
}

TEST_F(ConnectSequence, ListensAfterwardsAndLosesTheLinkOnce) {
  testing::scriptSensor(*sensor);
  connect("COM5");
  // Added after the connect, which empties the graph lists itself; only the loss can clear this
  // value.
  state.samples.accX_data_list.append(1.0);
  sensor->dropLink();
  ASSERT_TRUE(QTest::qWaitFor([&] { return countLines(state.console.all, testing::kLostLine) > 0; }, 2000));
  // Gives a second report of the same loss time to appear before the lines are counted.
  QTest::qWait(50);
  EXPECT_EQ(countLines(state.console.all, testing::kLostLine), 1);
  EXPECT_EQ(state.scan.selected_port_label, "--Sensor Connection Lost--");
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(state.scan.selected_port_name, "");
  EXPECT_EQ(session.link.portName(), "");
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  EXPECT_EQ(state.identity.serial_number, "--Device Not Connected--");
  EXPECT_TRUE(state.samples.accX_data_list.empty());
  EXPECT_EQ(sensor->disposes, 1);
  EXPECT_FALSE(state.scan.port_dropdown_enabled);
}

// Two connects in one session must leave a single periodic check, which writes a bare line feed to
// the port.
TEST_F(ConnectSequence, TheConnectionCheckIsSubscribedOnceAndWritesALineFeed) {
  testing::scriptSensor(*sensor);
  connect("COM5");
  state.scan.port_dropdown_enabled = true;
  connect("COM5");
  auto lineFeeds = [&] {
    const auto w = sensor->writes();
    // Compares whole writes, so the commands, which merely end in a line feed, are not counted.
    return std::count(w.begin(), w.end(), "\n");
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return lineFeeds() > 0; }, 3000));
  // Both subscriptions would have fired on the same tick.
  EXPECT_EQ(lineFeeds(), 1);

  // A refused line feed ends the check for good (ticks sped up from here).
  session.link.connectionCheckTimer().setInterval(10);
  sensor->refuse_write_of = "\n";
  QTest::qWait(60);
  // Writes are accepted again from here. A check that had only skipped the refused ticks would now
  // raise the count above 1.
  sensor->refuse_write_of.clear();
  QTest::qWait(60);
  EXPECT_EQ(lineFeeds(), 1);
}

TEST_F(ConnectSequence, ChoosingAgainClosesTheCurrentPortFirst) {
  testing::scriptSensor(*sensor);
  auto other = ports->add("COM7");
  // Its own serial number shows which of the two sensors filled the identity after the switch.
  testing::scriptSensor(*other, {.serial = "ZM000007"});
  connect("COM5");
  state.scan.port_labels.push_back("ZIRN-Motion-T16 (COM7)");
  state.scan.port_names.push_back("COM7");
  state.scan.found_device_count = 2;
  state.scan.port_dropdown_enabled = true;
  connect("COM7");
  EXPECT_FALSE(sensor->isOpen());
  EXPECT_GE(sensor->flushes, 1);
  EXPECT_EQ(state.identity.serial_number, "ZM000007");
  EXPECT_EQ(state.scan.selected_port_label, "ZIRN-Motion-T16 (COM7)");
  EXPECT_EQ(session.link.portName(), "COM7");
  // The old link failing now is no loss: it was closed on purpose.
  sensor->dropLink();
  QTest::qWait(30);
  EXPECT_EQ(countLines(state.console.all, testing::kLostLine), 0);
}

}  // namespace
}  // namespace zirn
