// The Calibration group end to end: the dialogs driven as a user does, the
// commands through the real libserialport to a virtual sensor on a
// pseudo-terminal, what the sensor made of them, and the cable pulled at
// each step. Run through tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/main_window.h"
#include "connection/device_session.h"
#include "console_probe.h"
#include "plugged_sensor.h"
#include "serial/libserialport_port.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zirn {
namespace {

using testing::button;
using testing::countLines;
using testing::openDialog;
using testing::PluggedSensor;
using testing::VirtualTty;

// Runs the whole application against a virtual sensor. A test plugs one in and connects, works the
// buttons and dialogs, then compares three views of the result: the application's state, its
// console texts, and the commands and settings on the sensor's side. The waits keep the event loop
// turning, which the window needs to react. The clock is declared first, so it is in place before
// the session and window are built and outlives them.
class CalibrationOverPty : public ::testing::Test {
 public:  // the step tables reach the fixture's helpers
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    session.link.setPortSystem(std::make_shared<LibSerialPortSystem>());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // May be called again in one test: the new sensor replaces the old one, and the scan must come
  // before connect() so that the new port can be chosen.
  void plugAndConnect(sim::SensorOptions options = {}) {
    sensor = std::make_unique<PluggedSensor>(options);
    ASSERT_TRUE(testing::scanAllPorts(window));
    ASSERT_NO_FATAL_FAILURE(connect());
  }
  void connect() {
    // Remembers where the console stood, so that the line of an earlier connection is not taken
    // for this one.
    const std::size_t before = state.console.all.appends();
    ASSERT_TRUE(testing::choosePort(window, sensor->entry("ZIRN-Motion-T16")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::appendedSince(state.console.all, before, testing::kConnectedLine); }, 15000));
  }
  void streamUntilSamples() {
    QTest::mouseClick(button(window, "GO_button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.samples.accX_data_list.size() >= 3; }, 3000));
  }
  // Connecting again makes the application read the sensor's settings afresh, which shows what the
  // sensor really kept.
  void stopAndReconnect() {
    QTest::mouseClick(button(window, "STOP_button"), Qt::LeftButton);
    ASSERT_TRUE(testing::scanAllPorts(window));
    ASSERT_NO_FATAL_FAILURE(connect());
  }

  void press(const char* name) { QTest::mouseClick(button(window, name), Qt::LeftButton); }
  // Returns null when the dialog does not open in time, so callers check the result before using
  // it.
  QDialog* waitForDialog(const char* name) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = openDialog(window, name)) != nullptr; }, 5000);
    return dialog;
  }
  bool noDialogOpen(int timeout_ms = 5000) {
    return QTest::qWaitFor(
        [&] {
          const QList<QDialog*> dialogs = window.findChildren<QDialog*>();
          // Closed dialogs may still exist as children of the window, so only visible ones count.
          return std::none_of(dialogs.begin(), dialogs.end(), [](QDialog* d) { return d->isVisible(); });
        },
        timeout_ms);
  }
  static void click(QDialog& dialog, const char* name) { QTest::mouseClick(button(dialog, name), Qt::LeftButton); }

  void startGyroscopeCalibration() {
    press("gyroscope_calibration_button");
    QDialog* start = waitForDialog("gyroscope_calibration_start_dialog");
    ASSERT_NE(start, nullptr);
    click(*start, "gyroscope_calibration_start_button");
  }
  void pressOkWhenEnabled() {
    QDialog* countdown = waitForDialog("gyroscope_calibration_countdown_dialog");
    ASSERT_NE(countdown, nullptr);
    QAbstractButton* ok = button(*countdown, "gyroscope_calibration_countdown_button");
    // A click on a disabled button does nothing, so the countdown has to enable OK first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 5000));
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  void runGyroscopeCalibration() {
    ASSERT_NO_FATAL_FAILURE(startGyroscopeCalibration());
    ASSERT_NO_FATAL_FAILURE(pressOkWhenEnabled());
    // The countdown dialog stays open through the check that follows OK, so its closing marks the
    // end of the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "gyroscope_calibration_countdown_dialog"); }, 8000));
  }
  std::vector<std::string> heardSince(std::size_t from) const {
    const std::vector<std::string> heard = sensor->server.counters().recent_commands;
    // The start is clamped to the list's size, so a position past the end gives an empty list and
    // not an invalid range.
    return std::vector<std::string>(heard.begin() + std::ptrdiff_t(std::min(from, heard.size())), heard.end());
  }

  // A slower clock than the other tests': the check's 5 s shrink to 250 ms,
  // still long past the sensor's answer on a pseudo-terminal.
  testing::FastWorkflowClock clock{0.05};
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
  std::unique_ptr<PluggedSensor> sensor;
};

TEST_F(CalibrationOverPty, GyroscopeCalibratesLyingStillAndNotWhileTurning) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect());
  ASSERT_NO_FATAL_FAILURE(streamUntilSamples());
  sensor->server.changeSensor([](sim::VirtualSensor& s) { s.holdStill(true); });
  // Taken after connecting and streaming, so that only the commands of the calibration are
  // compared.
  const std::size_t heard = sensor->server.counters().recent_commands.size();
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Calibrated.");
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::green);
  EXPECT_EQ(state.connection.GO_color, colours::white);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  // The window can show the result before the sensor has handled the last command. Waiting for the
  // saved flag makes sure that $SAVECAL is in the list compared next.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->server.savedSettings().gyro_calibrated; }));
  EXPECT_EQ(heardSince(heard), (std::vector<std::string>{"$STOP", "$GYCAL", "$GETCALINFO", "$SAVECAL"}));
  EXPECT_EQ(countLines(state.console.error, "E > Data Corrupted!\r\n"), 0);

  // The second run starts from a calibrated sensor, so a result merely left over from the first
  // run would fail.
  sensor->server.changeSensor([](sim::VirtualSensor& s) { s.holdStill(false); });
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Not Calibrated!");
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::red);
  // A failed calibration is saved as well: the flag stored by the first run has to be cleared.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sensor->server.savedSettings().gyro_calibrated; }));
  // The sensor itself reports it at the next connection.
  ASSERT_NO_FATAL_FAILURE(stopAndReconnect());
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Not Calibrated!");
}

TEST_F(CalibrationOverPty, GyroscopeReplyInTwoPiecesCountsAndAWithheldOneDoesNot) {
  sim::SensorOptions options;
  options.still = true;
  options.faults.reply_faults["$GETCALINFO"] = sim::ReplyFault::Split;
  // The second piece follows 30 ms after the first, so a check that judged the first piece alone
  // would fail.
  options.faults.split_gap_s = 0.03;
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Calibrated.");

  sensor->server.changeSensor([](sim::VirtualSensor& s) {
    // Works on a copy of the current faults and sets it back whole, so the other fault settings
    // stay as they were.
    sim::SensorFaults faults = s.faults();
    faults.reply_faults["$GETCALINFO"] = sim::ReplyFault::Withhold;
    s.setFaults(faults);
  });
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  // No reply counts as not calibrated, and the "Calibrated." of the first run must not remain.
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Not Calibrated!");
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::red);
}

TEST_F(CalibrationOverPty, AccelerometerParametersReachTheSensorAndAReconnectReadsThemBack) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect());
  press("accelerometer_calibration_button");
  QDialog* d = waitForDialog("accelerometer_calibration_dialog");
  ASSERT_NE(d, nullptr);
  // Only three of the six fields are typed; the others must be sent with the values the dialog
  // already shows.
  const std::pair<const char*, const char*> typed[] = {{"Ox_text_field_widget", "0.25"},
                                                       {"Oy_text_field_widget", "-1.5"},
                                                       {"thetaz_text_field_widget", "1.02"}};
  for (const auto& [name, keys] : typed) {
    auto* field = d->findChild<QLineEdit*>(name);
    field->setFocus();
    // Selects the old text so that the typed keys replace it and are not added to it.
    field->selectAll();
    QTest::keyClicks(field, keys);
  }
  const std::size_t heard = sensor->server.counters().recent_commands.size();
  click(*d, "accelerometer_calibration_save_button");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialog(window, "accelerometer_calibration_dialog"); }, 3000));
  // In the order Ox, Oy, Oz, thetax, thetay, thetaz: 0.25, -1.5 and 1.02 were typed, while 0.0,
  // 1.0 and 1.0 were left alone.
  const std::array<double, 6> expected{0.25, -1.5, 0.0, 1.0, 1.0, 1.02};
  ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->server.savedSettings().accel_params == expected; }));
  EXPECT_EQ(sensor->server.settings().accel_params, expected);
  EXPECT_EQ(heardSince(heard), (std::vector<std::string>{"$SETACCELPARAMS,0.25,-1.5,0.0,1.0,1.0,1.02", "$SAVECAL"}));

  // Clears two of the values on the application's side, so they can only be right again if the
  // reconnect reads them from the sensor.
  state.calibration.accel_Ox = state.calibration.accel_Oy = 0.0;
  ASSERT_NO_FATAL_FAILURE(stopAndReconnect());
  EXPECT_EQ((std::array<double, 6>{state.calibration.accel_Ox, state.calibration.accel_Oy, state.calibration.accel_Oz, state.calibration.accel_thetax,
                                   state.calibration.accel_thetay, state.calibration.accel_thetaz}),
            expected);
  EXPECT_EQ(state.calibration.accel_thetaz_text, "1.02");
}

TEST_F(CalibrationOverPty, FactoryResetWritesItsFifteenBytesAndNoConsoleLine) {
  sim::SensorOptions options;
  options.rate_hz = 16.0;  // a user's saved setting, which the reset forgets
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  ASSERT_EQ(state.settings.odr_label, "16 Hz");

  press("factory_reset_button");
  QDialog* question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  click(*question, "factory_reset_no_button");
  ASSERT_TRUE(noDialogOpen());
  // Gives a command sent by mistake time to arrive before the setting is checked.
  QTest::qWait(200);
  // Divider 64 belongs to the 16 Hz set above, as 20 belongs to the 51.2 Hz after the reset: 64 x
  // 16 and 20 x 51.2 both make 1024.
  EXPECT_EQ(sensor->server.settings().ls_divider, 64) << "No writes nothing";

  // The counters run from the start of the server, so the reset is measured as the difference
  // between two snapshots, which leaves out the traffic of connecting.
  const sim::SensorCounters before = sensor->server.counters();
  const auto console = state.console.all.appends();
  press("factory_reset_button");
  question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  click(*question, "factory_reset_yes_button");
  ASSERT_TRUE(noDialogOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->server.counters().recent_commands.back() == "$FACTORYRESET"; }));
  QTest::qWait(300);  // the sensor's answer had its chance to reach the console
  const sim::SensorCounters after = sensor->server.counters();
  EXPECT_EQ((after.bytes_received - before.bytes_received) - (after.line_feeds_received - before.line_feeds_received),
            15);
  EXPECT_EQ(after.commands_received - before.commands_received, 1);
  EXPECT_EQ(state.console.all.appends(), console);
  // The saved copy is checked, not just the working one, because the next connection has to find
  // the reset rate.
  EXPECT_EQ(sensor->server.savedSettings().ls_divider, 20);

  ASSERT_NO_FATAL_FAILURE(stopAndReconnect());
  EXPECT_EQ(state.settings.odr_label, "51.2 Hz");
}

// The cable pulled while a workflow waits at one of its steps: whatever
// dialog was open closes (or can still be answered, for the factory reset,
// which needs no sensor), the loss is reported once, and a scan finds the
// sensor plugged in again.
TEST_F(CalibrationOverPty, PullingTheCableAtEachStepLeavesNoDialogAndTheNextScanWorks) {
  struct Step {
    const char* name;
    std::function<void(CalibrationOverPty&)> reach;
    // Null for the steps whose dialogs must close by themselves once the cable is out.
    const char* still_answerable = nullptr;  // a dialog that stays, and the button that ends it
  };
  const Step steps[] = {
      {"gyroscope start dialog",
       [](CalibrationOverPty& t) {
         t.press("gyroscope_calibration_button");
         ASSERT_NE(t.waitForDialog("gyroscope_calibration_start_dialog"), nullptr);
       }},
      {"gyroscope countdown", [](CalibrationOverPty& t) { ASSERT_NO_FATAL_FAILURE(t.startGyroscopeCalibration()); }},
      {"gyroscope check",
       [](CalibrationOverPty& t) {
         ASSERT_NO_FATAL_FAILURE(t.startGyroscopeCalibration());
         ASSERT_NO_FATAL_FAILURE(t.pressOkWhenEnabled());
         // A busy link shows that the check's exchange with the sensor is under way, so the cable
         // is pulled in the middle of it.
         ASSERT_TRUE(QTest::qWaitFor([&] { return t.session.link.busy(); }, 3000));
       }},
      {"accelerometer dialog",
       [](CalibrationOverPty& t) {
         t.press("accelerometer_calibration_button");
         ASSERT_NE(t.waitForDialog("accelerometer_calibration_dialog"), nullptr);
       }},
      {"accelerometer save",
       [](CalibrationOverPty& t) {
         t.press("accelerometer_calibration_button");
         QDialog* d = t.waitForDialog("accelerometer_calibration_dialog");
         ASSERT_NE(d, nullptr);
         click(*d, "accelerometer_calibration_save_button");
       }},
      {"factory reset question",
       [](CalibrationOverPty& t) {
         t.press("factory_reset_button");
         ASSERT_NE(t.waitForDialog("factory_reset_dialog"), nullptr);
       },
       "factory_reset_yes_button"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step begins with a new sensor and a full scan and connect, so from the second step on
    // this also proves that the previous loss left the application usable.
    ASSERT_NO_FATAL_FAILURE(plugAndConnect());
    // The console keeps the lines of earlier steps, so the loss is counted as a difference.
    const int lost = countLines(state.console.all, testing::kLostLine);
    // An ASSERT inside a step returns only from its lambda; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(step.reach(*this));
    sensor->unplug();
    if (step.still_answerable) {
      // Waits until the loss is noticed, so that Yes is pressed with no sensor connected.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !state.connection.sensor_connected; }, 3000));
      QDialog* d = waitForDialog("factory_reset_dialog");
      ASSERT_NE(d, nullptr);
      click(*d, step.still_answerable);
    }
    EXPECT_TRUE(noDialogOpen(8000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.connection.sensor_connected; }, 3000));
    QTest::qWait(600);  // longer than the reader's wait: a second report would be in by now
    EXPECT_EQ(countLines(state.console.all, testing::kLostLine) - lost, 1);
    // A link still busy here would mean that the interrupted exchange never finished.
    EXPECT_FALSE(session.link.busy());
  }
  // A sensor plugged in again is found and connects.
  ASSERT_NO_FATAL_FAILURE(plugAndConnect());
  EXPECT_TRUE(state.connection.sensor_connected);
}

}  // namespace
}  // namespace zirn
