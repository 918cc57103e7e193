// The cable pulled at every step of every workflow that talks to the
// sensor, end to end through the main window against the in-process virtual
// sensor. The step list is the table below: each row brings the application
// to where the workflow starts, starts it, and pulls the cable the moment the
// sensor hears the row's command (its reply withheld, so the workflow is
// still at that step). Then: nothing crashed, every message that is left
// closes with its OK and no other dialog stays open, the loss is reported at
// most once, identity and connection state agree, and with the sensor
// plugged in again the next scan and connect work.
#include "app/main_window.h"
#include "app/update_hookup.h"
#include "connection/device_session.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"

#include "console_probe.h"
#include "magnetic_calibration_checks.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zirn {
namespace {

constexpr const char* kPort = "SIM1";
const QString kEntry = "ZIRN-Motion-T16 (SIM1)";

// Where a row's workflow starts.
enum class Start { Plugged, Connected, Streaming };

class UnplugAtEveryStep;

struct Step {
  const char* name;
  Start from;
  std::function<void(UnplugAtEveryStep&)> begin;  // starts the workflow
  // The command whose arrival pulls the cable (its start, e.g. "$SETODR");
  // empty: pulled as soon as `begin` is done, while the workflow asks.
  std::string pull_at;
  // Pulled only once this holds as well (for a stage that lasts).
  std::function<bool(UnplugAtEveryStep&)> also = nullptr;
};

class UnplugAtEveryStep : public ::testing::TestWithParam<Step> {
 public:
  void SetUp() override {
    // No update server: the check fails at once, after its port work.
    updates.attachTo(window);
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void press(const char* name) {
    QAbstractButton* b = testing::button(window, name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  QDialog* waitForDialog(const char* name, int timeout_ms = 5000) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = testing::openDialog(window, name)) != nullptr; }, timeout_ms);
    return dialog;
  }
  void answer(const char* dialog_name, const char* button_name) {
    QDialog* d = waitForDialog(dialog_name);
    ASSERT_NE(d, nullptr) << dialog_name;
    QAbstractButton* b = testing::button(*d, button_name);
    ASSERT_NE(b, nullptr) << button_name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->isEnabled(); }, 10000)) << button_name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void connect() {
    const std::size_t before = state.console.all.appends();
    ASSERT_TRUE(testing::choosePort(window, kEntry));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::appendedSince(state.console.all, before, testing::kConnectedLine); }, 10000));
  }
  void reach(Start from) {
    ASSERT_TRUE(testing::scanAllPorts(window));
    if (from == Start::Plugged) return;
    ASSERT_NO_FATAL_FAILURE(connect());
    if (from == Start::Connected) return;
    press("GO_button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.samples.accX_data_list.empty(); }, 5000));
  }

  // Commands the sensor heard after `commands_before`, newest last.
  std::vector<std::string> heardSince(long long commands_before) const {
    const sim::SensorCounters counters = ports->counters(kPort);
    const auto fresh = std::size_t(std::min<long long>(counters.commands_received - commands_before,
                                                       (long long)counters.recent_commands.size()));
    return {counters.recent_commands.end() - std::ptrdiff_t(fresh), counters.recent_commands.end()};
  }
  bool heard(const std::string& start, long long commands_before) const {
    for (const std::string& command : heardSince(commands_before))
      if (command.rfind(start, 0) == 0) return true;
    return false;
  }

  // OK on every message left, until the workflows are done and nothing is
  // open; false if a dialog stays or the link stays busy.
  bool settle(int timeout_ms) {
    int quiet_polls = 0;
    return QTest::qWaitFor(
        [&] {
          bool open = false;
          for (QDialog* d : window.findChildren<QDialog*>()) {
            if (!d->isVisible()) continue;
            open = true;
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
              if (b->objectName().endsWith("_ok_button") && b->isEnabled()) {
                closed_messages.push_back(d->objectName().toStdString());
                b->click();
              }
          }
          quiet_polls = open || session.link.busy() ? 0 : quiet_polls + 1;
          return quiet_polls >= 30;  // a few hundred ms with nothing going on
        },
        timeout_ms);
  }

  // Each sent command waits a fifth of its pause: the pull lands at the
  // step, and the whole table runs in well under a minute per row.
  testing::FastWorkflowClock clock{0.2};
  std::shared_ptr<sim::SimulatedPortSystem> ports =
      std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{{kPort, {}}});
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
  UpdateHookup updates{UpdateSettings{}, updatePortActionsFor(session.link), [](int) {}};
  std::vector<std::string> closed_messages;
};

void scan(UnplugAtEveryStep& t) {
  t.press("scan_all_ports_button");
  t.answer("scan_confirmation_dialog", "scan_yes_button");
}
void choose(UnplugAtEveryStep& t) { ASSERT_TRUE(testing::choosePort(t.window, kEntry)); }
void saveSettings(UnplugAtEveryStep& t) {
  t.press("settings_button");
  t.answer("Settings_container", "settings_save_button");
}
void startMagnetic(UnplugAtEveryStep& t) {
  t.press("magnetic_calibration_button");
  t.answer("magnetic_calibration_dialog", "magnetic_calibration_yes_button");
}
void checkGyroscope(UnplugAtEveryStep& t) {
  t.press("gyroscope_calibration_button");
  t.answer("gyroscope_calibration_start_dialog", "gyroscope_calibration_start_button");
  t.answer("gyroscope_calibration_countdown_dialog", "gyroscope_calibration_countdown_button");
}
void sendAccelerometerParameters(UnplugAtEveryStep& t) {
  t.press("accelerometer_calibration_button");
  t.answer("accelerometer_calibration_dialog", "accelerometer_calibration_save_button");
}
void resetToFactory(UnplugAtEveryStep& t) {
  t.press("factory_reset_button");
  t.answer("factory_reset_dialog", "factory_reset_yes_button");
}

const Step kSteps[] = {
    // Port scan: each probe of the one port.
    {"ScanStopProbe", Start::Plugged, scan, "$STOP"},
    {"ScanIdentityProbe", Start::Plugged, scan, "$GETID"},
    // Connecting: each query.
    {"ConnectStop", Start::Plugged, choose, "$STOP"},
    {"ConnectIdentity", Start::Plugged, choose, "$GETID"},
    {"ConnectStateInfo", Start::Plugged, choose, "$GETSTATEINFO"},
    {"ConnectAccelRange", Start::Plugged, choose, "$GETACCELRANGE"},
    {"ConnectGyroRange", Start::Plugged, choose, "$GETGYRORANGE"},
    {"ConnectAccelParams", Start::Plugged, choose, "$GETACCELPARAMS"},
    {"ConnectRateInfo", Start::Plugged, choose, "$GETODRINFO"},
    // Streaming control.
    {"Go", Start::Connected, [](UnplugAtEveryStep& t) { t.press("GO_button"); }, "$GO"},
    {"Stop", Start::Streaming, [](UnplugAtEveryStep& t) { t.press("STOP_button"); }, "$STOP"},
    // Settings: each command of Save and Send Changes.
    {"SettingsRate", Start::Connected, saveSettings, "$SETODR"},
    {"SettingsMagnetometerUse", Start::Connected, saveSettings, "$SETMAGUSE"},
    {"SettingsAccelerometerUse", Start::Connected, saveSettings, "$SETACCELUSE"},
    {"SettingsFilter", Start::Connected, saveSettings, "$SETFILTERON"},
    {"SettingsOutputConfiguration", Start::Connected, saveSettings, "$SETOUTCONF"},
    {"SettingsAccelRange", Start::Connected, saveSettings, "$SETACCELRANGE"},
    {"SettingsGyroRange", Start::Connected, saveSettings, "$SETGYRORANGE"},
    // Magnetic calibration: each stage.
    {"MagneticQuestion", Start::Connected,
     [](UnplugAtEveryStep& t) {
       t.press("magnetic_calibration_button");
       ASSERT_NE(t.waitForDialog("magnetic_calibration_dialog"), nullptr);
     },
     ""},
    {"MagneticRawData", Start::Connected, startMagnetic, "$SETRAWDATA,1"},
    {"MagneticReconfiguration", Start::Connected, startMagnetic, "$SETOUTCONF,0,1"},
    {"MagneticRate", Start::Connected, startMagnetic, "$SETODR,64,64"},
    {"MagneticUse", Start::Connected, startMagnetic, "$SETMAGUSE,1"},
    {"MagneticCollection", Start::Connected, startMagnetic, "$GO",
     [](UnplugAtEveryStep& t) { return t.state.calibration.collected_mag_x.size() >= 10; }},
    {"MagneticSending", Start::Connected, startMagnetic, "$SETCALIBCOEFF"},
    // The gyroscope check, the accelerometer parameters, the factory reset.
    {"GyroscopeCalibrate", Start::Connected, checkGyroscope, "$GYCAL"},
    {"GyroscopeCalibrationInfo", Start::Connected, checkGyroscope, "$GETCALINFO"},
    {"AccelerometerSend", Start::Connected, sendAccelerometerParameters, "$SETACCELPARAMS"},
    {"FactoryReset", Start::Connected, resetToFactory, "$FACTORYRESET"},
    // Check For Updates stops the stream before it asks the server.
    {"UpdateButtonStop", Start::Streaming, [](UnplugAtEveryStep& t) { t.press("check_for_updates_button"); }, "$STOP"},
};

TEST_P(UnplugAtEveryStep, NothingIsLeftOpenTheLossIsReportedAtMostOnceAndTheNextScanWorks) {
  const Step& step = GetParam();
  ASSERT_NO_FATAL_FAILURE(reach(step.from));
  if (!step.pull_at.empty()) {
    // The reply never comes: the workflow is still waiting at this step.
    ports->changeSensor(kPort, [&](sim::VirtualSensor& sensor) {
      sim::SensorFaults faults = sensor.faults();
      faults.reply_faults[step.pull_at.substr(0, step.pull_at.find(','))] = sim::ReplyFault::Withhold;
      sensor.setFaults(faults);
    });
  }
  const long long commands_before = ports->counters(kPort).commands_received;
  const int lost_before = testing::countLines(state.console.all, testing::kLostLine);
  ASSERT_NO_FATAL_FAILURE(step.begin(*this));
  if (!step.pull_at.empty()) {
    // The collection of 500 samples at 16 Hz takes half a minute before sending.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return heard(step.pull_at, commands_before) && (!step.also || step.also(*this)); }, 60000))
        << "never heard " << step.pull_at;
  }
  ports->unplug(kPort);

  ASSERT_TRUE(settle(30000)) << "a dialog stayed open or the link stayed busy";
  EXPECT_FALSE(testing::anyDialogOpen(window));
  const int lost = testing::countLines(state.console.all, testing::kLostLine) - lost_before;
  EXPECT_LE(lost, 1);
  if (step.from != Start::Plugged) {
    // A connection the user had is reported lost, and shows so.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(state.scan.selected_port_label, "--Sensor Connection Lost--");
  }
  // What the application shows agrees with the link it has.
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  EXPECT_EQ(state.scan.selected_port_name, "");
  std::printf("%s: lost lines %d, messages closed:", step.name, lost);
  for (const std::string& name : closed_messages) std::printf(" %s", name.c_str());
  std::printf("\n");

  // Plugged in again: found, connected, identified.
  ports->changeSensor(kPort, [](sim::VirtualSensor& sensor) { sensor.setFaults({}); });
  ports->replug(kPort);
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_NO_FATAL_FAILURE(connect());
  EXPECT_TRUE(state.connection.sensor_connected);
  EXPECT_EQ(state.identity.model, "ZIRN-Motion-T16");
  EXPECT_TRUE(session.link.isOpen());
}

INSTANTIATE_TEST_SUITE_P(EachWorkflow, UnplugAtEveryStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zirn
