// The magnetic calibration end to end: the run driven as a user does, its
// writes through the real libserialport to a virtual sensor on a
// pseudo-terminal, and the sensor's stored calibration read back on a
// reconnect. Run through tests/harness/pty_sandbox.sh (skipped elsewhere).
#include "app/main_window.h"
#include "calibration/field_spread.h"
#include "calibration/widgets/magnetic_calibration_dialogs.h"
#include "calibration/widgets/magnetic_calibration_flow.h"
#include "connection/device_session.h"
#include "console_probe.h"
#include "magnetic_calibration_checks.h"
#include "plugged_sensor.h"
#include "recording_ports.h"
#include "serial/libserialport_port.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace zirn {
namespace {

using testing::PluggedSensor;
using testing::RecordedWrite;
using testing::VirtualTty;

// Kept with its "\r\n" because writesAfter() and timeOf() look for a write whose bytes equal the
// whole string.
const std::string kGo = "$GO\r\n";
const char* const kProgressDialog = "magnetic_calibration_progress_dialog";

// The relative spread of the field's magnitude over the samples, in percent.
double magnitudeSpread(const CalibrationSamples& s) {
  // A zero offset and an identity matrix correct nothing, so the spread before correction is the
  // one figure worth reading here, for raw and streamed samples alike.
  const auto spread = fieldSpread(s, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity());
  // Comparisons with NAN are false, so a spread that could not be computed fails the ratio check
  // that uses it instead of slipping through.
  return spread ? spread->before_percent : NAN;
}

// Drives one window and session against a sensor on a pseudo-terminal while the port system
// records what is written. A test calls plugAndConnect(), then start(), then waits for a dialog
// and compares the recorded writes; finished() tells when the run's coroutine is over. The helpers
// that assert return early only from themselves, so callers wrap them in ASSERT_NO_FATAL_FAILURE
// to stop the test as well.
class MagneticCalibrationOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualTty::sandboxed()) GTEST_SKIP() << "needs tests/harness/pty_sandbox.sh";
    // Set before any scan or connect, so the ports the tests open go through the recorder.
    session.link.setPortSystem(ports);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void plugAndConnect(const sim::SensorOptions& options) {
    sensor = std::make_unique<PluggedSensor>(options);
    ASSERT_TRUE(testing::scanAllPorts(window));
    ASSERT_NO_FATAL_FAILURE(connect());
  }
  void connect() {
    // The console keeps the lines of earlier connections. Counting from here makes the second
    // connect of a test wait for its own connected line instead of finding the first one at once.
    const std::size_t before = state.console.all.appends();
    ASSERT_TRUE(testing::choosePort(window, sensor->entry("ZIRN-Motion-T16")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::appendedSince(state.console.all, before, testing::kConnectedLine); }, 15000));
  }

  // Starts the run as the Magnetic Calibration button does; with `yes`,
  // answers its question.
  void start(bool yes = true) {
    // Drops what the connect wrote, so the lists compared later begin with the run's own first
    // command.
    ports->record()->clear();
    // The coroutine runs up to its first suspension here and goes on whenever a wait below turns
    // the event loop. Keeping the task in a member lets finished() poll it after this method has
    // returned.
    task.emplace(runMagneticCalibration(session, &window));
    QDialog* question = nullptr;
    // The lambda both stores the dialog and tests it, so `question` is set once the wait succeeds
    // and the click below has a valid target.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = testing::openDialog(window, "magnetic_calibration_dialog")); }));
    if (yes) QTest::mouseClick(testing::button(*question, "magnetic_calibration_yes_button"), Qt::LeftButton);
  }
  // Gives null when the time runs out. The wait's own result is dropped because the pointer says
  // the same, and callers check it before use.
  QDialog* waitForDialog(const char* name, int timeout_ms) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = testing::openDialog(window, name)) != nullptr; }, timeout_ms);
    return dialog;
  }
  void pressOk(QDialog& dialog) {
    QTest::mouseClick(testing::button(dialog, "magnetic_calibration_ok_button"), Qt::LeftButton);
  }
  bool finished(int timeout_ms = 5000) {
    // An empty `task` counts as not finished, so calling this before start() times out instead of
    // dereferencing nothing.
    return QTest::qWaitFor([&] { return task && task->isReady(); }, timeout_ms);
  }
  // The run's writes, without the connection check's bare "\n".
  std::vector<RecordedWrite> writes() const {
    std::vector<RecordedWrite> all = ports->record()->writes();
    // Works on a copy, so the record itself keeps the checks. Left in, they could land between two
    // commands and upset both the exact lists and the indices used for the pauses.
    std::erase_if(all, [](const RecordedWrite& w) { return w.bytes == "\n"; });
    return all;
  }
  std::vector<std::string> writtenBytes() const {
    std::vector<std::string> bytes;
    for (const RecordedWrite& w : writes()) bytes.push_back(w.bytes);
    return bytes;
  }
  // The writes that follow the first occurrence of `line`: "$STOP", "$GO", "$STOP" gives just the
  // last "$STOP" for kGo. If `line` was not written, the result is a single marker text, so a
  // comparison fails with a readable reason and cannot be mistaken for "nothing followed".
  std::vector<std::string> writesAfter(const std::string& line) const {
    const std::vector<std::string> all = writtenBytes();
    const auto at = std::find(all.begin(), all.end(), line);
    if (at == all.end()) return {"(no " + line + ")"};
    return {at + 1, all.end()};
  }
  // The moment of the first write equal to `line`, or nothing if there was none; callers must
  // check before dereferencing.
  std::optional<std::chrono::steady_clock::time_point> timeOf(const std::string& line) const {
    for (const RecordedWrite& w : writes())
      if (w.bytes == line) return w.at;
    return std::nullopt;
  }
  // After the run the user scans again, and a sensor is found.
  void expectTheNextScanWorks() {
    EXPECT_FALSE(testing::anyDialogOpen(window));
    // The new sensor is constructed before the assignment destroys the old one. A count of 1 below
    // therefore also shows that the unplugged sensor is no longer found.
    sensor = std::make_unique<PluggedSensor>(sim::SensorOptions{});
    ASSERT_TRUE(testing::scanAllPorts(window));
    EXPECT_EQ(state.scan.found_device_count, 1);
    // findText() returns -1 for a missing entry, so any index from 0 up means the sensor is
    // listed.
    EXPECT_GE(testing::portDropDown(window)->findText(sensor->entry("ZIRN-Motion-T16")), 0);
  }

  // Shared with the session's link, so the tests can read the record while the link uses the
  // ports.
  std::shared_ptr<testing::RecordingPortSystem> ports =
      std::make_shared<testing::RecordingPortSystem>(std::make_shared<LibSerialPortSystem>());
  DeviceSession session;
  // Refers into `session`, so it has to be declared after it.
  AppState& state = session.state;
  MainWindow window{session};
  std::unique_ptr<PluggedSensor> sensor;
  // Declared last and so destroyed first: a run still suspended when a test fails goes away while
  // the window and session it was given are alive.
  std::optional<QCoro::Task<>> task;
};

TEST_F(MagneticCalibrationOverPty, TheStoredBlockRemovesTheDistortionAfterAReconnect) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect({}));
  ASSERT_NO_FATAL_FAILURE(start());
  // 500 samples at 16 Hz take about 31 seconds, and the solving and sending come on top, hence the
  // long limit.
  QDialog* done = waitForDialog(kReconnectDialog, 60000);
  ASSERT_NE(done, nullptr);

  // The block in one write of its own, between its header and its "\r\n".
  const QByteArray block = state.calibration.coefficient_block;
  ASSERT_EQ(block.size(), 48);
  EXPECT_EQ(writesAfter("$SETCALIBCOEFF\r\n"),
            (std::vector<std::string>{block.toStdString(), "\r\n", "$STOP\r\n", "$SETRAWDATA,0\r\n", "$SAVECAL\r\n"}));
  const std::vector<std::string> all = writtenBytes();
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 6),
            (std::vector<std::string>{"$STOP\r\n", "$SETRAWDATA,1\r\n", "$SETOUTCONF,0,1\r\n", "$SETODR,64,64\r\n",
                                      "$SETMAGUSE,1\r\n", kGo}));
  EXPECT_EQ(state.calibration.collected_mag_x.size(), 500u) << "the sensor streams a line for every call";
  // The pauses between the writes: 500 ms before "$GO" (after the last
  // step's 100 ms read), 10 ms, 1 ms and 100 ms around the block, 10 ms
  // after the stop's read (which the stream still queued fills at once).
  const std::vector<RecordedWrite> timed = writes();
  // gapMs(i) is the time from write i to write i + 1. The order is six set-up commands (0 to 5,
  // "$GO" being 5), "$SETCALIBCOEFF" 6, the block 7, its "\r\n" 8, "$STOP" 9, "$SETRAWDATA,0" 10
  // and "$SAVECAL" 11; so gapMs(4) is the pause before "$GO".
  auto gapMs = [&](std::size_t i) {
    return std::chrono::duration<double, std::milli>(timed[i + 1].at - timed[i].at).count();
  };
  // Has to stop the test on failure, since gapMs() indexes without a bounds check and a shorter
  // list would be read past its end.
  ASSERT_EQ(timed.size(), 12u);
  EXPECT_GE(gapMs(4), 600.0) << "$SETMAGUSE to $GO";
  EXPECT_GE(gapMs(6), 10.0) << "$SETCALIBCOEFF to the block";
  EXPECT_GE(gapMs(7), 1.0) << "the block to its end";
  EXPECT_GE(gapMs(8), 100.0) << "the end to $STOP";
  EXPECT_GE(gapMs(9), 10.0) << "$STOP to $SETRAWDATA,0";
  testing::expectAwaitingReconnect(state);
  const QString note = done->findChild<QLabel*>("magnetic_calibration_note")->text();
  EXPECT_TRUE(note.startsWith("Field spread: ")) << note.toStdString();
  std::printf("%s\n", note.toStdString().c_str());

  // The sensor stored what was sent, with raw data off again.
  const sim::SensorSettings saved = sensor->server.savedSettings();
  EXPECT_TRUE(saved.mag_calibrated);
  EXPECT_FALSE(saved.raw_data);
  EXPECT_EQ(saved.ls_divider, 64);
  // isApprox() scales its tolerance by the norm of the operands, so 1e-5 is a relative bound on
  // the whole matrix and not an absolute one on each element.
  EXPECT_TRUE(saved.mag_matrix.isApprox(state.calibration.mag_aligned_matrix, 1e-5));
  EXPECT_TRUE(saved.mag_offset.transpose().isApprox(state.calibration.mag_offset, 1e-5));
  // The run waits on this message, so it is closed and the task seen to end before the next scan
  // starts.
  pressOk(*done);
  ASSERT_TRUE(finished());

  // Reconnecting reads the calibration back, and the streamed field keeps
  // its magnitude as the device turns.
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_NO_FATAL_FAILURE(connect());
  EXPECT_EQ(state.calibration.mag_calibration_status, "Calibrated.");
  EXPECT_EQ(state.view.magnetic_calibration_icon_color, colours::green);
  CalibrationSamples streamed;
  // Connected before GO is clicked, so the stream is caught from its start. The lambda holds
  // `streamed` by reference, which is why it is disconnected before the vectors are trimmed.
  const QMetaObject::Connection listening =
      QObject::connect(&session.stream, &StreamReceiver::samplesDecoded, [&streamed](const std::vector<Sample>& samples) {
        for (const Sample& sample : samples) {
          // A sample may come without IMU values, and reading the field from it would dereference
          // an empty optional.
          if (!sample.values.imu) continue;
          streamed.magX.push_back(sample.values.imu->mag[0]);
          streamed.magY.push_back(sample.values.imu->mag[1]);
          streamed.magZ.push_back(sample.values.imu->mag[2]);
        }
      });
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  constexpr std::size_t kWindow = 160;  // ten seconds of turning at 16 Hz
  ASSERT_TRUE(QTest::qWaitFor([&] { return streamed.magX.size() >= kWindow; }, 20000));
  QObject::disconnect(listening);
  // Samples arrive in batches, so the wait can end with more than 160. Trimming gives both spreads
  // the same number of samples.
  streamed.magX.resize(kWindow), streamed.magY.resize(kWindow), streamed.magZ.resize(kWindow);
  // The first 160 of the samples collected during the run, which were taken before the correction
  // was stored. The last three series stay empty, as only the field is compared.
  const CalibrationSamples raw{{state.calibration.collected_mag_x.begin(), state.calibration.collected_mag_x.begin() + kWindow},
                              {state.calibration.collected_mag_y.begin(), state.calibration.collected_mag_y.begin() + kWindow},
                              {state.calibration.collected_mag_z.begin(), state.calibration.collected_mag_z.begin() + kWindow},
                              {},
                              {},
                              {}};
  const double before = magnitudeSpread(raw), after = magnitudeSpread(streamed);
  std::printf("field magnitude spread over ten seconds: %.2f %% before, %.2f %% after\n", before, after);
  // A ratio, so it does not depend on the field's unit: a spread of 20 % before must come down to
  // 4 % or less.
  EXPECT_GE(before / after, 5.0);
}

TEST_F(MagneticCalibrationOverPty, ARejectedRateStepWritesTheFourCommandsAndLogsItsError) {
  sim::SensorOptions options;
  // The two steps before "$SETODR" succeed and this one is refused, so the run must end without
  // writing "$SETMAGUSE,1" or "$GO".
  options.faults.reply_faults = {{"$SETODR", sim::ReplyFault::Refuse}};
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* error = waitForDialog(kConfigurationErrorDialog, 5000);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(writtenBytes(), (std::vector<std::string>{"$STOP\r\n", "$SETRAWDATA,1\r\n", "$SETOUTCONF,0,1\r\n",
                                                      "$SETODR,64,64\r\n"}));
  EXPECT_EQ(state.console.error.back(), "E > Output Data Rate Error.\r\n");
  EXPECT_EQ(testing::countLines(state.console.all, "E > Output Data Rate Error.\r\n"), 1);
  testing::expectAwaitingReconnect(state);
  pressOk(*error);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  const auto heard = sensor->server.counters().recent_commands;
  // Checked after the run has ended: the refused command is still the last one heard, so closing
  // the error dialog sent nothing more. The sensor lists commands without their "\r\n".
  EXPECT_EQ(heard.back(), "$SETODR,64,64");
  EXPECT_TRUE(sensor->server.settings().raw_data) << "left as the earlier steps made it";
}

TEST_F(MagneticCalibrationOverPty, ASensorSilentAfterGoEndsInTheFailureDialogWithinSixSeconds) {
  sim::SensorOptions options;
  options.faults.silent_after_go = true;
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* failed = waitForDialog(kCalibrationFailedDialog, 10000);
  ASSERT_NE(failed, nullptr);
  // Taken as soon as the wait returns, so the checks that follow do not add to the measured time.
  // The start point is the recorded time of the "$GO" write, on the same steady clock.
  const auto shown = std::chrono::steady_clock::now();
  const auto go = timeOf(kGo);
  ASSERT_TRUE(go);
  const double seconds = std::chrono::duration<double>(shown - *go).count();
  std::printf("failure dialog %.2f s after $GO\n", seconds);
  EXPECT_GE(seconds, 5.0);
  EXPECT_LT(seconds, 6.5);
  EXPECT_EQ(testing::openDialog(window, kProgressDialog), nullptr);
  // Only the stop, not even the link check.
  EXPECT_EQ(writesAfter(kGo), std::vector<std::string>{"$STOP\r\n"});
  pressOk(*failed);
  ASSERT_TRUE(finished());
  // Repeated after OK, because the run resumes when the dialog closes and could still write
  // something then.
  EXPECT_EQ(writesAfter(kGo), std::vector<std::string>{"$STOP\r\n"});
  // Asks the sensor itself through changeSensor(). `on` starts as true, so the sensor counts as
  // stopped only if the callback has said so.
  const auto streaming = [&] {
    bool on = true;
    sensor->server.changeSensor([&](sim::VirtualSensor& s) { on = s.streaming(); });
    return on;
  };
  // Polled because a recorded "$STOP" has still to travel through the pseudo-terminal before the
  // sensor acts on it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !streaming(); }, 2000)) << "a run leaves the sensor stopped";
  EXPECT_FALSE(testing::anyDialogOpen(window));
}

// A sensor whose readings hang streams 500 samples all alike: they fit no
// ellipsoid, and nothing is sent; the sensor is stopped.
TEST_F(MagneticCalibrationOverPty, SamplesTheSolverCannotFitEndInTheFailureDialogWithOnlyStopWritten) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect({}));
  // The readings freeze after a normal connect and before the run starts, so all the samples
  // collected are alike. Changing a copy of the current faults leaves the others as they were.
  sensor->server.changeSensor([](sim::VirtualSensor& s) {
    sim::SensorFaults faults = s.faults();
    faults.frozen_readings = true;
    s.setFaults(faults);
  });
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* failed = waitForDialog(kCalibrationFailedDialog, 60000);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(testing::openDialog(window, kProgressDialog), nullptr);
  // The full count shows that the failure came after collection, not from a stream that fell
  // silent.
  EXPECT_EQ(state.calibration.collected_mag_x.size(), 500u);
  EXPECT_EQ(writesAfter(kGo), std::vector<std::string>{"$STOP\r\n"});
  pressOk(*failed);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_FALSE(sensor->server.savedSettings().mag_calibrated);
}

// Every line is cut in two on its way: none is lost, and Cancel then
// writes "$STOP\r\n" and nothing else.
TEST_F(MagneticCalibrationOverPty, LinesCutInTwoAreJoinedAndCancelWritesOnlyStop) {
  ASSERT_NO_FATAL_FAILURE(plugAndConnect({}));
  // Set only after the connect, so its exchange with the sensor is not cut; the replies and
  // samples of the run are.
  sensor->server.changeSensor([](sim::VirtualSensor& s) {
    sim::SensorFaults faults = s.faults();
    faults.cut_probability = 1.0;
    s.setFaults(faults);
  });
  // The counter runs for the sensor's whole life, so the difference from this value gives the
  // samples of this run alone.
  const long long sent_before_go = sensor->server.counters().samples_sent;
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* progress = waitForDialog(kProgressDialog, 5000);
  ASSERT_NE(progress, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.calibration.collected_mag_x.size() >= 40; }, 10000));
  // Read before the click, so samples sent while Cancel is handled are not demanded. If the
  // counter went from 0 to 43, at least 42 must have been collected.
  const long long sent_before_cancel = sensor->server.counters().samples_sent;
  QTest::mouseClick(testing::button(*progress, "magnetic_calibration_cancel_button"), Qt::LeftButton);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  // At most the line on its way when Cancel came is missing.
  EXPECT_GE(static_cast<long long>(state.calibration.collected_mag_x.size()), sent_before_cancel - sent_before_go - 1);
  // Gives a late write or command time to show up before the lists are compared.
  QTest::qWait(300);
  EXPECT_EQ(writesAfter(kGo), std::vector<std::string>{"$STOP\r\n"});
  EXPECT_EQ(sensor->server.counters().recent_commands.back(), "$STOP");
}

// The cable pulled at each stage of a run. Whatever the run shows then can
// be closed, the run ends, the loss is reported once at most, and the next
// scan finds the sensor plugged in next.
enum class PulledDuring { Question, Reconfiguration, Collection, Solving, ClosingMessage };

// Adds the stage as a parameter with WithParamInterface, since the base fixture is already a
// ::testing::Test and TestWithParam would bring in a second one.
class CablePulled : public MagneticCalibrationOverPty, public ::testing::WithParamInterface<PulledDuring> {
 protected:
  // OK on any message of the run, until the run has ended; `closed` names
  // the messages.
  bool closeWhatIsLeft(int timeout_ms, std::vector<std::string>& closed) {
    // The condition acts as well as tests: each poll presses OK on whatever message is visible, so
    // messages that follow one another are closed in turn. A dialog without that button is left
    // alone, and the run has to close it itself.
    return QTest::qWaitFor(
        [&] {
          for (QDialog* d : window.findChildren<QDialog*>())
            if (d->isVisible())
              if (auto* ok = d->findChild<QAbstractButton*>("magnetic_calibration_ok_button")) {
                // The name is taken before the click, since closing may destroy the dialog.
                closed.push_back(d->objectName().toStdString());
                ok->click();
              }
          return task && task->isReady();
        },
        timeout_ms);
  }
  // Matches the whole command with its arguments and without "\r\n": "$SETOUTCONF,0,1" can be
  // found, "$SETOUTCONF" alone cannot.
  bool heard(const std::string& command) const {
    const auto commands = sensor->server.counters().recent_commands;
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  }
};

TEST_P(CablePulled, NoDialogStaysTheLossIsReportedOnceAndTheNextScanWorks) {
  const PulledDuring stage = GetParam();
  sim::SensorOptions options;
  // A reply that comes late keeps the run waiting in its read.
  if (stage == PulledDuring::Reconfiguration) options.faults.reply_faults = {{"$SETOUTCONF", sim::ReplyFault::Late}};
  ASSERT_NO_FATAL_FAILURE(plugAndConnect(options));
  // For the Question stage the question stays unanswered, so the cable is pulled while it is open.
  ASSERT_NO_FATAL_FAILURE(start(stage != PulledDuring::Question));
  switch (stage) {
    case PulledDuring::Question:
      break;
    case PulledDuring::Reconfiguration:
      // The sensor has the command but holds its reply back, so the run is inside its read when
      // the cable goes.
      ASSERT_TRUE(QTest::qWaitFor([&] { return heard("$SETOUTCONF,0,1"); }, 5000));
      break;
    case PulledDuring::Collection:
      ASSERT_TRUE(QTest::qWaitFor([&] { return state.calibration.collected_mag_x.size() >= 10; }, 10000));
      break;
    case PulledDuring::Solving:
      // The last sample has just arrived, so what follows collection is hit by the loss.
      ASSERT_TRUE(QTest::qWaitFor([&] { return state.calibration.collected_mag_x.size() == 500; }, 60000));
      break;
    case PulledDuring::ClosingMessage:
      ASSERT_NE(waitForDialog(kReconnectDialog, 60000), nullptr);
      break;
  }
  sensor->unplug();
  // With the question open the run has not begun its exchange with the sensor, so the loss must be
  // noticed outside it. Waiting here makes sure that has happened before the dialog is closed.
  if (stage == PulledDuring::Question) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.connection.sensor_connected; }, 3000)) << "the listener notices";
  }
  std::vector<std::string> closed;
  ASSERT_TRUE(closeWhatIsLeft(15000, closed));
  EXPECT_FALSE(testing::anyDialogOpen(window));
  const int lost = testing::countLines(state.console.all, testing::kLostLine);
  // None is accepted too, since the stages differ in whether the loss gets a line of its own; two
  // would mean it was reported twice.
  EXPECT_LE(lost, 1);
  std::printf("lost lines: %d; closed by OK:", lost);
  for (const std::string& name : closed) std::printf(" %s", name.c_str());
  std::printf("\n");
  if (stage == PulledDuring::Solving) {
    const std::vector<std::string> written = writtenBytes();
    // A sensor pulled before the result was sent must not be reported to as if it could still save
    // it.
    EXPECT_EQ(std::count(written.begin(), written.end(), "$SAVECAL\r\n"), 0);
  }
  ASSERT_NO_FATAL_FAILURE(expectTheNextScanWorks());
}

std::string stageName(const ::testing::TestParamInfo<PulledDuring>& info) {
  // Indexed by the enumerator's value, so the order must follow PulledDuring: Solving is 3 and
  // gives the fourth name. A new stage needs its name at the same position. GoogleTest wants these
  // names unique and free of spaces.
  static const char* const kNames[] = {"Question", "Reconfiguration", "Collection", "Solving", "ClosingMessage"};
  return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachStage, CablePulled,
                         ::testing::Values(PulledDuring::Question, PulledDuring::Reconfiguration,
                                           PulledDuring::Collection, PulledDuring::Solving,
                                           PulledDuring::ClosingMessage),
                         stageName);

}  // namespace
}  // namespace zirn
