// Scan, connect, GO and a pulled cable through the real libserialport, with
// virtual sensors served on registered pseudo-terminals: run through
// tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/main_window.h"
#include "serial/libserialport_port.h"
#include "simulator/pty_sensor_server.h"
#include "console_probe.h"
#include "plugged_sensor.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "virtual_tty.h"
#include "workflow_clock.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::countLines;
using testing::VirtualTty;

using testing::PluggedSensor;

// Every test starts with one default sensor already plugged in and the window shown, but nothing
// scanned or connected. Tests add further terminals of their own: a different model, a silent
// port, or one that refuses access.
class TopBarOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    session.link.setPortSystem(std::make_shared<LibSerialPortSystem>());
    // Created only after the skip check, so a skipped run opens no pseudo-terminal.
    ahrs = std::make_unique<PluggedSensor>(sim::SensorOptions{});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Offers `port` in the drop-down and chooses it; returns once the
  // attempt failed (its error line came).
  void failToConnect(const std::string& port) {
    // Puts the entry into the drop-down directly, in the "model (port)" form, because a scan would
    // not list a port that gives no answer.
    const std::string label = "ZIRN-Motion-T16 (" + port + ")";
    testing::offerSensor(state, label, port);
    // Counted before the choice; waiting for exactly one more lets a test call this twice without
    // the first failure's line ending the second wait.
    const int failures = countLines(state.console.all, testing::kNoAnswerLine);
    ASSERT_TRUE(testing::choosePort(window, QString::fromStdString(label)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return countLines(state.console.all, testing::kNoAnswerLine) == failures + 1; }, 5000));
  }

  // Null when no such dialog is open, which tests use as the sign that nothing was explained.
  QDialog* accessDialog() { return testing::openDialog(window, "port_access_dialog"); }

  // Waits for either outcome, so the caller has to check which one came. It looks only at the last
  // console line, so that line must not already be one of the two when this is called.
  void connectTo(const QString& entry) {
    ASSERT_TRUE(testing::choosePort(window, entry));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.console.all.back() == testing::kConnectedLine || state.console.all.back() == testing::kNoAnswerLine; },
        5000));
  }

  // Declared first, so it is in place before the session is built and goes away after it.
  testing::FastWorkflowClock clock;
  DeviceSession session;
  AppState& state = session.state;
  MainWindow window{session};
  std::unique_ptr<PluggedSensor> ahrs;
};

// Three ports answer in three ways: the sensor correctly, the stranger with another model name,
// the third not at all. Only the first may be listed.
TEST_F(TopBarOverPty, AScanListsTheSensorButNeitherAnotherModelNorASilentPort) {
  sim::SensorOptions other;
  other.model_name = "ZIRN-Motion-T32";
  PluggedSensor stranger(other);
  VirtualTty silent;

  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.port_names, std::vector<std::string>{ahrs->device.name()});
  // A scan only offers ports; choosing one stays with the user, even when there is just one.
  EXPECT_EQ(state.scan.selected_port_label, "Choose COM Port");
  QComboBox* combo = testing::portDropDown(window);
  // The widget may follow the state a little later, so its entries are read only once it is
  // enabled.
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
  // The exact match shows that a port leaving $GETID unanswered is sent nothing further.
  EXPECT_EQ(silent.receive(100, 50), "$STOP\r\n$GETID\r\n");
}

// Follows one connection through its whole life, then checks that the loss is reported once and
// that state, lists and drop-down all return to unconnected.
TEST_F(TopBarOverPty, ConnectThenGoStreamsUntilTheCableIsPulled) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  connectTo(ahrs->entry("ZIRN-Motion-T16"));
  ASSERT_EQ(state.console.all.back(), testing::kConnectedLine);
  EXPECT_EQ(state.identity.serial_number, "ZM16001042");
  EXPECT_EQ(state.settings.odr_label, "51.2 Hz");
  EXPECT_EQ(state.view.graph_timer_min, -5.0);

  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  // One list from the IMU group and one from the attitude group, so both kinds of data are known
  // to arrive before the cable is pulled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.samples.magX_data_list.size() >= 3 && state.samples.yaw_data_list.size() >= 3; }, 3000));

  ahrs->unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return countLines(state.console.all, testing::kLostLine) > 0; }, 3000));
  QTest::qWait(600);  // longer than the reader's wait: a second report would be in by now
  // Compared with exactly one: the wait above needs only one line and would let a repeated report
  // pass.
  EXPECT_EQ(countLines(state.console.all, testing::kLostLine), 1);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_TRUE(state.samples.magX_data_list.empty());
  // The identity falls back to its placeholder, so no model name of the lost sensor remains.
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->placeholderText() == "--Sensor Connection Lost--"; }));
  EXPECT_FALSE(combo->isEnabled());
}

// Scans while the stream is running. The sensor has to be listed again afterwards, so the scan
// must end the connection and still get an answer from the same port.
TEST_F(TopBarOverPty, ScanningWhileConnectedEndsTheConnection) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  connectTo(ahrs->entry("ZIRN-Motion-T16"));
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.samples.accX_data_list.empty(); }, 3000));

  ASSERT_TRUE(testing::scanAllPorts(window));
  testing::expectEndedByScan(state);
  EXPECT_EQ(state.scan.port_names, std::vector<std::string>{ahrs->device.name()});
}

// The port opens but stays mute. Unlike a refused port it gets as far as being sent the two
// commands, and it must be closed again afterwards.
TEST_F(TopBarOverPty, APortThatNeverAnswersIsClosedWithAnErrorLine) {
  VirtualTty silent;
  testing::offerSensor(state, "ZIRN-Motion-T16 (" + silent.name() + ")", silent.name());
  connectTo(QString::fromStdString(state.scan.port_labels[0]));
  EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
  // The line goes to the error list as well as to the list of all lines.
  EXPECT_EQ(state.console.error.back(), testing::kNoAnswerLine);
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(silent.receive(100, 50), "$STOP\r\n$GETID\r\n");
}

// Compared with the dialog's text character by character, so a change of wording has to be made
// here too.
const QString kDialoutAdvice =
    "Your user cannot open serial ports. Add it to the dialout group: sudo usermod -aG dialout $USER, "
    "then log in again.";

// Two failed attempts on the same refused port: both log the error line, but only the first opens
// the dialog.
TEST_F(TopBarOverPty, APortTheUserMayNotOpenExplainsTheDialoutGroupOncePerRun) {
  VirtualTty locked;
  locked.refuseAccess();
  failToConnect(locked.name());
  // The console says what it says for any failed connect, and nothing more.
  EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
  EXPECT_EQ(state.console.error.back(), testing::kNoAnswerLine);
  EXPECT_EQ(countLines(state.console.error, testing::kNoAnswerLine), 1);
  EXPECT_FALSE(state.connection.sensor_connected);
  QDialog* dialog = accessDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Serial Port Access");
  EXPECT_TRUE(dialog->isModal());
  auto* message = dialog->findChild<QLabel*>("port_access_message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), kDialoutAdvice);
  // The dialog has to be gone before the second attempt, or the check for null below could not
  // tell a new dialog from the old one.
  QTest::mouseClick(testing::button(*dialog, "port_access_ok_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return accessDialog() == nullptr; }));

  failToConnect(locked.name());
  // Gives the event loop time to show a dialog that comes late; without it the check could pass
  // too early.
  QTest::qWait(50);
  EXPECT_EQ(accessDialog(), nullptr);
  EXPECT_EQ(countLines(state.console.error, testing::kNoAnswerLine), 2);
  // findChildren also returns hidden widgets, so this shows that the dismissed dialog was
  // destroyed and not just hidden.
  EXPECT_TRUE(window.findChildren<QDialog*>("port_access_dialog").isEmpty());
}

// A missing port fails with the same console line as a refused one, but must not bring up the
// advice about the group.
TEST_F(TopBarOverPty, APortThatVanishedIsNoAccessMatter) {
  std::string vanished;
  {
    // The inner scope destroys the terminal and leaves its name, which then refers to a device
    // that no longer exists.
    VirtualTty gone;
    vanished = gone.name();
  }
  failToConnect(vanished);
  EXPECT_EQ(state.console.all.back(), testing::kNoAnswerLine);
  QTest::qWait(50);
  EXPECT_EQ(accessDialog(), nullptr);

  // Other failures do not use up the one explanation.
  VirtualTty locked;
  // A refused port after the vanished one must still open the dialog.
  locked.refuseAccess();
  failToConnect(locked.name());
  EXPECT_NE(accessDialog(), nullptr);
}

// Two refused ports in one scan, to show that the explanation comes once per run and not once per
// port, and that the scan carries on to the sensor.
TEST_F(TopBarOverPty, AScanPastPortsTheUserMayNotOpenExplainsOnceAndFindsTheSensor) {
  VirtualTty first, second;
  first.refuseAccess();
  second.refuseAccess();
  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.port_names, std::vector<std::string>{ahrs->device.name()});
  EXPECT_NE(accessDialog(), nullptr);
  EXPECT_EQ(window.findChildren<QDialog*>("port_access_dialog").size(), 1);
  // Being refused during a scan is not a failed connect, so the console gets no error line for it.
  EXPECT_EQ(countLines(state.console.error, testing::kNoAnswerLine), 0);
}

}  // namespace
}  // namespace zirn
