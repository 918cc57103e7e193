// "Save and Send Changes" end to end: the dialog driven as a user does, the
// commands through the real libserialport to a virtual sensor on a
// pseudo-terminal, and the sensor's answer in its stream and on reconnect.
// Run through tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/main_window.h"
#include "connection/device_session.h"
#include "console_probe.h"
#include "plugged_sensor.h"
#include "serial/libserialport_port.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace zirn {
namespace {

using testing::PluggedSensor;
using testing::VirtualTty;

// Every command with its time of writing, and whether the twelve graph
// lists were empty when it went out.
struct SentCommand {
  // The command as written, line ending "\r\n" included; the sensor's own record in
  // recent_commands holds it without the ending.
  std::string line;
  // Milliseconds on the fixture's clock, which starts at the end of SetUp; only differences
  // between two commands are used.
  qint64 at_ms;
  bool lists_empty;
};

// One filled list of the twelve is enough for false. The lineSent handler calls it, so the answer
// belongs to the moment a command is reported, not to the end of the save.
bool graphListsEmpty(const AppState& s) {
  for (const RollingList* list :
       {&s.samples.roll_data_list, &s.samples.pitch_data_list, &s.samples.yaw_data_list, &s.samples.accX_data_list, &s.samples.accY_data_list,
        &s.samples.accZ_data_list, &s.samples.gyroX_data_list, &s.samples.gyroY_data_list, &s.samples.gyroZ_data_list, &s.samples.magX_data_list,
        &s.samples.magY_data_list, &s.samples.magZ_data_list})
    if (!list->empty()) return false;
  return true;
}

// Holds one session, its window and one virtual sensor. A test plugs and connects, may start the
// stream, edits the dialog, saves, and then compares three views: the commands in sent, the
// application state and the settings the sensor's server holds. The helpers use ASSERT, which
// leaves only the helper itself, so tests wrap those whose failure must stop them in
// ASSERT_NO_FATAL_FAILURE.
class SettingsOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps googletest from running the test body, so nothing below tries to
    // open a port outside the sandbox.
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    session.link.setPortSystem(std::make_shared<LibSerialPortSystem>());
    // Records every line the link reports, those of connecting and GO included; saveAndWait
    // empties the list to leave just the save's commands.
    QObject::connect(&session.link, &SensorLink::lineSent, &session, [this](const std::string& line) {
      sent.push_back({line, clock.elapsed(), graphListsEmpty(state)});
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clock.start();
  }

  // The sensor has to exist before the scan, since the scan is what puts its entry into the
  // drop-down.
  void plugAndConnect(const sim::SensorOptions& options) {
    sensor = std::make_unique<PluggedSensor>(options);
    ASSERT_TRUE(testing::scanAllPorts(window));
    connect();
  }
  // Chooses the sensor's entry and waits for the connected line. The entry's text contains the
  // model name; while the identity still reads kDeviceNotConnected, the default model's name is
  // used in its place. It expects a scan to have filled the drop-down.
  void connect() {
    // Taken before the choice, so that on a reconnect the connected line of the first connection
    // is not mistaken for the new one.
    const std::size_t before = state.console.all.appends();
    ASSERT_TRUE(testing::choosePort(window, sensor->entry(state.identity.model == kDeviceNotConnected
                                                              ? std::string("ZIRN-Motion-T16")
                                                              : state.identity.model)));
    // A liveness bound: the connect's fixed waits take seconds more on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::appendedSince(state.console.all, before, testing::kConnectedLine); }, 15000))
        << "last console line: " << state.console.all.back();
  }
  // Needs a connected sensor. Waiting for three samples shows a running stream and leaves the
  // lists filled, which gives a later check for emptied lists its meaning.
  void streamUntilSamples() {
    QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.samples.accX_data_list.size() >= 3; }, 3000));
  }

  // Returns null when the dialog does not appear, and callers assert on that. The checks here are
  // EXPECT because googletest's ASSERT macros work only in functions returning void.
  QDialog* openSettings() {
    QTest::mouseClick(testing::button(window, "settings_button"), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // The predicate assigns as it polls, so dialog keeps the result of the last lookup after the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = testing::openDialog(window, "Settings_container")) != nullptr; }));
    if (dialog) {
      // A field gets keyboard focus only in an active window, and typeRate depends on that focus.
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    return dialog;
  }
  // Clears the field first so the digits replace the old rate instead of joining it; Return then
  // commits the entry as a user would.
  static void typeRate(QDialog& d, const QString& rate) {
    auto* field = d.findChild<QLineEdit*>("ODR_text_field_widget");
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, rate);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Picks an entry by its visible text. A text that is not in the list gives index -1 and fails
  // here with the text in the message.
  static void choose(QDialog& d, const char* name, const QString& entry) {
    auto* combo = d.findChild<QComboBox*>(name);
    const int index = combo->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    combo->setCurrentIndex(index);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to reach handlers that listen for it.
    emit combo->activated(index);
  }
  // Treats the closing of the dialog as the end of the save: callers read sent right after this
  // returns. The 3 s limit has to cover all seven commands with their gaps of at least 50 ms.
  void saveAndWait(QDialog& d) {
    // Must come before the click, or the connect and GO commands would stand in front of the
    // save's and break the exact comparisons.
    sent.clear();
    QTest::mouseClick(testing::button(d, "settings_save_button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !testing::openDialog(window, "Settings_container"); }, 3000));
  }
  std::vector<std::string> sentLines() const {
    std::vector<std::string> lines;
    for (const SentCommand& c : sent) lines.push_back(c.line);
    return lines;
  }

  // Declared, like sent, before session: members are destroyed in reverse order, so both outlive
  // the link whose handler writes to them.
  QElapsedTimer clock;
  std::vector<SentCommand> sent;
  DeviceSession session;
  // Refers into session, so it has to be declared after it; the window, built from the same
  // session, follows for the same reason.
  AppState& state = session.state;
  MainWindow window{session};
  // Declared last and so destroyed first, while window and session still exist. Empty until a test
  // plugs a sensor in.
  std::unique_ptr<PluggedSensor> sensor;
};

// Starts the stream before saving, so the save has filled lists to clear, and ends with a second
// connect, so the labels checked last come from the sensor and not from what the dialog left
// behind.
TEST_F(SettingsOverPty, TheExampleReachesTheSensorInOrderAndAReconnectReadsItBack) {
  sim::SensorOptions options;
  options.rate_hz = 16.0;  // something else than what is saved
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  ASSERT_EQ(state.settings.odr_label, "16 Hz");
  ASSERT_NO_FATAL_FAILURE(streamUntilSamples());

  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  // A typed 51 goes out as divider 20 and reads back as 51.2 Hz. The figures fit a base of 1024:
  // 1024 / 51 is 20.08, rounded 20, and 1024 / 20 is 51.2.
  typeRate(*d, "51");
  choose(*d, "speed_type_drop_down_widget", "High Speed");
  choose(*d, "accelerometer_limit_drop_down_widget", "60 g");
  choose(*d, "gyroscope_limit_drop_down_widget", "4000 Dps");
  // Both output types are on without a click. The label ends each type with a space, so the
  // trailing one belongs to the comparison.
  ASSERT_EQ(state.settings.output_types_label, "IMU ORI ");
  ASSERT_NO_FATAL_FAILURE(saveAndWait(*d));

  // The order is part of what is checked. $SETODR carries the divider twice, for the two speed
  // types; in $SETOUTCONF the first number is 1 for High Speed, and 3 is the output mask, 1 for
  // IMU plus 2 for ORI.
  const std::vector<std::string> expected{"$SETODR,20,20\r\n",    "$SETMAGUSE,1\r\n",         "$SETACCELUSE,1\r\n",
                                          "$SETFILTERON,1\r\n",   "$SETOUTCONF,1,3\r\n",      "$SETACCELRANGE,60\r\n",
                                          "$SETGYRORANGE,4000\r\n"};
  EXPECT_EQ(sentLines(), expected);
  // Fatal, because front() and the loop below need the commands to be there.
  ASSERT_EQ(sent.size(), expected.size());
  // The lists held at least three samples before the dialog opened, so empty here means the save
  // cleared them before its first command.
  EXPECT_TRUE(sent.front().lists_empty);
  // Starts at the second command, as each gap is measured to the one before; 50 ms is the least
  // allowed, with no upper limit.
  for (std::size_t k = 1; k < sent.size(); ++k)
    EXPECT_GE(sent[k].at_ms - sent[k - 1].at_ms, 50) << sent[k].line;
  EXPECT_EQ(state.view.graph_timer_min, -5.0);
  EXPECT_EQ(state.view.graph_timer_min_imu, -5.0);
  EXPECT_EQ(state.settings.stream_mode, StreamMode::binary);

  // The sensor heard the seven lines, in order, and applied them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->server.settings().gyro_range_dps == 4000 &&
                                           sensor->server.counters().recent_commands.size() >= 7; }));
  // A single copy, so both ends of the range below come from the same vector. The record also
  // holds the commands of connecting and GO, hence only the last seven count; the wait above made
  // sure there are that many.
  const std::vector<std::string> heard = sensor->server.counters().recent_commands;
  const std::vector<std::string> last_seven(heard.end() - 7, heard.end());
  EXPECT_EQ(last_seven, (std::vector<std::string>{"$SETODR,20,20", "$SETMAGUSE,1", "$SETACCELUSE,1", "$SETFILTERON,1",
                                                  "$SETOUTCONF,1,3", "$SETACCELRANGE,60", "$SETGYRORANGE,4000"}));
  const sim::SensorSettings applied = sensor->server.settings();
  EXPECT_EQ(applied.hs_divider, 20);
  EXPECT_EQ(applied.ls_divider, 20);
  EXPECT_TRUE(applied.high_speed);
  EXPECT_EQ(applied.output_mask, 3);

  // A reconnect (scan, choose) reads the same back with $GETSTATEINFO.
  QTest::mouseClick(testing::button(window, "STOP_button"), Qt::LeftButton);
  // Waits until $STOP has arrived at the sensor before scanning; the check for empty comes first
  // because back() needs an element.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sensor->server.counters().recent_commands.empty() &&
                                           sensor->server.counters().recent_commands.back() == "$STOP"; }));
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_NO_FATAL_FAILURE(connect());
  // The rate now shows what divider 20 really gives, not the 51 that was typed.
  EXPECT_EQ(state.settings.odr_label, "51.2 Hz");
  EXPECT_EQ(state.settings.speed_type_label, "High Speed");
  EXPECT_EQ(state.settings.stream_mode, StreamMode::binary);
  EXPECT_EQ(state.settings.output_config, 3);
  EXPECT_TRUE(state.settings.mag_usage);
  EXPECT_TRUE(state.settings.accel_usage);
  EXPECT_TRUE(state.settings.filter_usage);
  EXPECT_EQ(state.settings.accel_range_label, "60 g");
}

// The opposite choices to the example: low speed, smaller ranges, magnetometer and ORI off. It
// then measures the stream itself, to show that the sensor acts on the settings and does not
// merely store them.
TEST_F(SettingsOverPty, ChangingEveryRowChangesWhatTheSensorStreams) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect({}));
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  // Goes out as divider 102: 1024 / 10 is 102.4, and 1024 / 102 is about 10.04 samples a second.
  typeRate(*d, "10");
  choose(*d, "speed_type_drop_down_widget", "Low Speed");
  choose(*d, "accelerometer_limit_drop_down_widget", "15 g");
  choose(*d, "gyroscope_limit_drop_down_widget", "125 Dps");
  // Both clicks toggle something that starts switched on; the two labels asserted below confirm
  // that they ended up off.
  d->findChild<QCheckBox*>("magnetometer_usage_checkbox_widget")->click();
  QTest::mouseClick(d->findChild<QAbstractButton*>("output_type_ORI_button"), Qt::LeftButton);
  ASSERT_EQ(state.settings.output_types_label, "IMU ");
  ASSERT_EQ(state.settings.mag_usage_label, "False");
  ASSERT_NO_FATAL_FAILURE(saveAndWait(*d));
  EXPECT_EQ(sentLines(), (std::vector<std::string>{"$SETODR,102,102\r\n", "$SETMAGUSE,0\r\n", "$SETACCELUSE,1\r\n",
                                                   "$SETFILTERON,1\r\n", "$SETOUTCONF,0,1\r\n",
                                                   "$SETACCELRANGE,15\r\n", "$SETGYRORANGE,125\r\n"}));
  EXPECT_EQ(state.view.graph_timer_min, -25.0);
  EXPECT_EQ(state.view.accel_graph_limit, 15.0);
  EXPECT_EQ(state.view.gyro_graph_limit, 125.0);
  // The gyroscope range is the last command of the save, so once it shows, the six before it have
  // been handled and the copy taken next is complete.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sensor->server.settings().gyro_range_dps == 125; }));
  const sim::SensorSettings applied = sensor->server.settings();
  EXPECT_EQ(applied.ls_divider, 102);
  EXPECT_FALSE(applied.high_speed);
  EXPECT_EQ(applied.output_mask, 1);
  EXPECT_FALSE(applied.mag_use);
  EXPECT_EQ(applied.accel_range_g, 15);

  // The stream: text lines of IMU fields only, about ten a second.
  std::string stream;
  QObject::connect(&session.link, &SensorLink::chunkReceived, &session,
                   [&stream](const QByteArray& bytes) { stream += bytes.toStdString(); });
  // Samples must already be flowing when the measurement starts, or the delay after GO would lower
  // the count.
  ASSERT_NO_FATAL_FAILURE(streamUntilSamples());
  const std::size_t samples_before = state.samples.accX_data_list.size();
  // Emptied right after the list size is noted, so the text count and the list growth cover the
  // same two seconds.
  stream.clear();
  QTest::qWait(2000);
  // Counts how often the tag occurs, searching again one character past each hit; find returns
  // npos at the end and stops the loop.
  auto count = [&](const std::string& tag) {
    int n = 0;
    for (std::size_t at = stream.find(tag); at != std::string::npos; at = stream.find(tag, at + 1)) ++n;
    return n;
  };
  // About 10 a second for 2 s makes 20 lines; 16 to 24 leaves room for timer jitter on either
  // side.
  EXPECT_GE(count("$IMU"), 16);
  EXPECT_LE(count("$IMU"), 24);
  EXPECT_EQ(count("$ORI"), 0);
  EXPECT_EQ(count("$ROT"), 0);
  // The graphs and the measurements follow: the IMU lists grow at the new
  // rate, the attitude lists stay empty.
  EXPECT_GE(state.samples.accX_data_list.size() - samples_before, 14u);
  EXPECT_TRUE(state.samples.roll_data_list.empty());
  EXPECT_NE(state.samples.acc_z, 0.0);
}

// With the model that has no attitude output, a click on ORI must leave the type off, log one
// warning and keep ORI out of the saved mask.
TEST_F(SettingsOverPty, TheImuOnlyModelRefusesOriWithOneWarning) {
  sim::SensorOptions options;
  options.kind = sim::SensorKind::ImuOnly;
  sensor = std::make_unique<PluggedSensor>(options);
  ASSERT_TRUE(testing::scanAllPorts(window));
  // Chosen directly instead of through plugAndConnect, whose connect would look for the default
  // model's name before the first connection.
  ASSERT_TRUE(testing::choosePort(window, sensor->entry("ZIRN-Motion-T16-KX-M")));
  // Counting is enough here: this is the test's first connection, so no older connected line can
  // be in the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::countLines(state.console.all, testing::kConnectedLine) > 0; }, 5000));
  ASSERT_TRUE(state.view.attitude_graph_locked);
  QDialog* d = openSettings();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(d->findChild<QAbstractButton*>("output_type_ORI_button"), Qt::LeftButton);
  // Index 1 is the ORI type, the one the clicked button stands for.
  EXPECT_FALSE(state.settings.selected_output_data_types[1]);
  EXPECT_EQ(testing::countLines(state.console.all, "W > This Feature is for AHRS Models Only!\r\n"), 1);
  ASSERT_NO_FATAL_FAILURE(saveAndWait(*d));
  // The fifth command, after rate, magnetometer, accelerometer and filter. Mask 1 is IMU alone;
  // ORI would have made it 3.
  EXPECT_EQ(sentLines()[4], "$SETOUTCONF,0,1\r\n");
}

}  // namespace
}  // namespace zirn
