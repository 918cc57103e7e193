// The magnetic calibration run against a scripted port, on the offscreen
// platform with the workflows' waits shortened: its dialogs, the exact
// writes and reads, the reply checks, Cancel, a silent sensor and a solver
// that cannot finish. A cable pulled at each stage is in the table of
// unplug_at_every_step_test.cpp.
#include "calibration/calibration_solver.h"
#include "calibration/coefficient_block.h"
#include "calibration/field_spread.h"
#include "calibration/widgets/magnetic_calibration_dialogs.h"
#include "calibration/widgets/magnetic_calibration_flow.h"
#include "connection/device_session.h"
#include "scripted_port.h"
#include "simulated_calibration_samples.h"
#include "state/app_state.h"
#include "text/number_text.h"
#include "workflow_clock.h"

#include "console_probe.h"
#include "magnetic_calibration_checks.h"
#include "top_bar_driver.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zirn {
namespace {

using testing::ScriptedPort;

// The order matters: tests compare the port's writes with this list as a whole, or with its front
// part up to the command whose reply was wrong. Nothing else may be written before $GO.
const std::vector<std::string> kReconfiguration = {"$STOP\r\n", "$SETRAWDATA,1\r\n", "$SETOUTCONF,0,1\r\n",
                                                   "$SETODR,64,64\r\n", "$SETMAGUSE,1\r\n"};
const std::string kGo = "$GO\r\n";

// Makes one $IMU line per sample: three constant fields, the magnetometer's x, y, z, the
// accelerometer's x, y, z and a constant temperature. All six lists must be as long as magX.
// Values pass through numberText, so what a run collects is the text's value, not the original
// double. No samples give an empty string, which is how a silent sensor is scripted.
std::string imuLines(const CalibrationSamples& s) {
  std::string text;
  for (std::size_t i = 0; i < s.magX.size(); ++i) {
    text += "$IMU,0.01,-0.02,0.03";
    for (double v : {s.magX[i], s.magY[i], s.magZ[i], s.accX[i], s.accY[i], s.accZ[i]}) text += "," + numberText(v);
    text += ",24.5\r\n";
  }
  return text;
}

// What a run writes after $GO when it solves and sends.
std::vector<std::string> sendingWrites(const QByteArray& block) {
  // The block and the "\r\n" after it are two separate writes. toStdString keeps the block's full
  // length, zero bytes included, so the comparison covers every byte.
  return {"$SETCALIBCOEFF\r\n", block.toStdString(), "\r\n", "$STOP\r\n", "$SETRAWDATA,0\r\n", "$SAVECAL\r\n"};
}

// Puts a session straight into the connected state on a scripted COM7, without the connect
// workflow, so that the port's writes are the calibration's own. start() begins the run and
// answers its question; the tests then wait for dialogs, press buttons and call finished() before
// the last checks.
class MagneticCalibrationRun : public ::testing::Test {
 protected:
  // Runs before each test and again from startAgain(), so it must work on a session that has been
  // used. It relies on `ports` having no COM7 yet.
  void SetUp() override {
    session.link.setPortSystem(ports);
    port = ports->add("COM7");
    // The replies that let the reconfiguration pass. A test that wants a step to fail scripts the
    // same command again afterwards.
    port->answer("$SETRAWDATA,1\r\n", "$RAWDATA,1\r\n");
    port->answer("$SETOUTCONF,0,1\r\n", "$OUTCONF,0,1\r\n");
    port->answer("$SETODR,64,64\r\n", "$OK\r\n");
    port->answer("$SETMAGUSE,1\r\n", "$MAGUSE,1\r\n");
    session.link.open("COM7");
    session.link.listen();
    // Set by hand because no connect workflow ran; with false the calibration returns before it
    // asks anything.
    state.connection.sensor_connected = true;
    state.scan.selected_port_label = "ZIRN-Motion-T16 (COM7)";
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // None leaves the question open, for a caller that wants to act on it itself.
  enum class Answer { Yes, No, None };
  // Starts the run as the button does and answers its question.
  void start(Answer answer = Answer::Yes) {
    // The coroutine runs at once up to its first wait, so the task has to be stored before the
    // event loop turns. The dialog may open later, hence the wait below.
    task.emplace(runMagneticCalibration(session, &window));
    QDialog* question = nullptr;
    // A failed ASSERT leaves only this function, so callers wrap start() in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (question = testing::openDialog(window, "magnetic_calibration_dialog")); }));
    EXPECT_EQ(question->windowTitle(), "Magnetometer Calibration");
    EXPECT_EQ(question->findChild<QLabel*>("magnetic_calibration_dialog_message")->text(),
              "Do you want to start magnetic calibration?");
    if (answer == Answer::None) return;
    QTest::mouseClick(
        testing::button(*question, answer == Answer::Yes ? "magnetic_calibration_yes_button" : "magnetic_calibration_no_button"),
        Qt::LeftButton);
  }
  // A new port and a new connection for the next case of a table.
  void startAgain() {
    // The link is closed while its old port still exists, then the port system is replaced. The
    // consoles are emptied so that the last line and the line counts belong to the new case alone.
    // The window and the rest of the session's state carry over.
    session.link.close();
    ports = std::make_shared<testing::ScriptedPortSystem>();
    state.console.all = ConsoleList{};
    state.console.error = ConsoleList{};
    task.reset();
    SetUp();
  }
  // Returns null when the time runs out, so callers check the result before using it. The wait's
  // own result is dropped because the pointer already tells.
  QDialog* waitForDialog(const char* name, int timeout_ms = 10000) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = testing::openDialog(window, name)) != nullptr; }, timeout_ms);
    return dialog;
  }
  static QString message(QDialog& dialog) { return dialog.findChild<QLabel*>("magnetic_calibration_message")->text(); }
  void pressOk(QDialog& dialog) {
    QTest::mouseClick(testing::button(dialog, "magnetic_calibration_ok_button"), Qt::LeftButton);
  }
  // Waiting runs the event loop, which is what lets the suspended coroutine go on. Gives false
  // when no task was started or it is still running at the timeout.
  bool finished(int timeout_ms = 5000) {
    return QTest::qWaitFor([&] { return task && task->isReady(); }, timeout_ms);
  }
  // Returns what follows the first $GO: writes ending in $GO, $STOP give just $STOP. Without a $GO
  // it returns a marker text, so that a run that never started collecting cannot pass for one that
  // wrote nothing afterwards.
  std::vector<std::string> writesAfterGo() const {
    const std::vector<std::string> all = port->writes();
    const auto go = std::find(all.begin(), all.end(), kGo);
    if (go == all.end()) return {"(no $GO)"};
    return {go + 1, all.end()};
  }

  // Declared first, so the shortened waits are in force before the session is built and until
  // after it is gone.
  testing::FastWorkflowClock clock;
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  std::shared_ptr<ScriptedPort> port;
  DeviceSession session;
  // Refers into `session`, which must therefore be declared before it.
  AppState& state = session.state;
  QWidget window;
  // Declared last, so the handle goes before the window and the session that the run was given. It
  // is optional because each test chooses when to start, and startAgain() empties it.
  std::optional<QCoro::Task<>> task;
};

// A task that is ready right after the call never waited for anything. The 50 ms then give a
// dialog opened late the chance to show up.
TEST_F(MagneticCalibrationRun, WithoutASensorNoDialogOpens) {
  state.connection.sensor_connected = false;
  task.emplace(runMagneticCalibration(session, &window));
  EXPECT_TRUE(task->isReady());
  QTest::qWait(50);
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_TRUE(port->writes().empty());
}

// Declining comes before any reconfiguration, so the sensor keeps its settings, the listener goes
// on and the chosen port's label stays.
TEST_F(MagneticCalibrationRun, NoWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(start(MagneticCalibrationRun::Answer::No));
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_TRUE(port->writes().empty());
  EXPECT_TRUE(session.link.listening()) << "the stream listener is left as it was";
  EXPECT_EQ(state.scan.selected_port_label, "ZIRN-Motion-T16 (COM7)");
}

TEST_F(MagneticCalibrationRun, ACompleteRunSendsTheSolvedBlockAndAsksToReconnect) {
  // 500 is also the progress bar's maximum, so the scripted answer holds just enough lines for the
  // collection to complete.
  const CalibrationSamples samples = testing::simulatedSensorSamples(500);
  port->answer(kGo, imuLines(samples));  // 600-byte reads cut most lines in two
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* done = waitForDialog(kReconnectDialog, 30000);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(testing::openDialog(window, "magnetic_calibration_progress_dialog"), nullptr);

  // Twelve writes in all: five to reconfigure, $GO, and six to send and save. The block is taken
  // from the state because it depends on the solve; its size is checked first so that an empty
  // block cannot match itself.
  std::vector<std::string> expected = kReconfiguration;
  expected.push_back(kGo);
  const QByteArray block = state.calibration.coefficient_block;
  ASSERT_EQ(block.size(), 48);
  for (const std::string& w : sendingWrites(block)) expected.push_back(w);
  EXPECT_EQ(port->writes(), expected);

  // Every line was joined across the reads: 500 samples, the first and last as sent.
  ASSERT_EQ(state.calibration.collected_mag_x.size(), 500u);
  EXPECT_EQ(state.calibration.collected_acc_z.size(), 500u);
  // The sample travelled as text, so the expected value makes the same trip through numberText and
  // parseReal. That allows an exact comparison even where the text has fewer digits than the
  // double.
  EXPECT_EQ(state.calibration.collected_mag_x.front(), *parseReal(numberText(samples.magX.front())));
  EXPECT_EQ(state.calibration.collected_acc_z.back(), *parseReal(numberText(samples.accZ.back())));
  // The collection also updates the live sample values, which end up holding the last line's.
  EXPECT_EQ(state.samples.acc_z, state.calibration.collected_acc_z.back());
  EXPECT_EQ(state.samples.temperature, 24.5);

  // The block is the solver's answer for those samples, packed from the state.
  const CalibrationSamples read_back{state.calibration.collected_mag_x, state.calibration.collected_mag_y, state.calibration.collected_mag_z,
                                     state.calibration.collected_acc_x, state.calibration.collected_acc_y, state.calibration.collected_acc_z};
  // Solves again from the collected values rather than from `samples`, since rounding in the text
  // could change the block's bytes. Equality also requires the solver to give the same result for
  // the same input.
  const auto solution = solveCalibration(read_back.lists());
  ASSERT_TRUE(solution.ok()) << solution.error();
  EXPECT_EQ(block, solution->block);
  EXPECT_EQ(block, packCoefficientBlock(state.calibration.mag_aligned_matrix, state.calibration.mag_offset).value());
  EXPECT_EQ(state.calibration.mag_matrix.rows(), 3);
  EXPECT_EQ(state.calibration.acc_offset.cols(), 3);

  // Reads: 600 bytes within 100 ms for the replies, within 10 ms while collecting.
  const auto requests = port->read_requests;
  // The first five reads and the last three have the long timeout, and those between belong to the
  // collection. With 20 requests these are 0 to 4, 5 to 16 and 17 to 19. The minimum of eight
  // keeps size() - 3 below from wrapping or overlapping the first group.
  ASSERT_GE(requests.size(), 5u + 3u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(requests[i], std::make_pair(std::size_t(600), 100)) << i;
  for (std::size_t i = 5; i + 3 < requests.size(); ++i) EXPECT_EQ(requests[i], std::make_pair(std::size_t(600), 10)) << i;
  for (std::size_t i = requests.size() - 3; i < requests.size(); ++i)
    EXPECT_EQ(requests[i], std::make_pair(std::size_t(600), 100)) << i;

  EXPECT_EQ(done->windowTitle(), "Magnetometer Calibration");
  EXPECT_EQ(message(*done), "Reconnect sensor to complete calibration.");
  const auto spread = fieldSpread(read_back, solution.value());
  ASSERT_TRUE(spread);
  EXPECT_EQ(done->findChild<QLabel*>("magnetic_calibration_note")->text().toStdString(), fieldSpreadText(*spread));
  testing::expectAwaitingReconnect(state);
  EXPECT_FALSE(session.link.listening()) << "the stream listener stays closed until a reconnect";
  // The run ends the listening but not the connection flag; the user is asked to reconnect.
  EXPECT_TRUE(state.connection.sensor_connected);
  EXPECT_EQ(state.console.error.appends(), 0u);
  pressOk(*done);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_FALSE(session.link.busy());
}

// Each reconfiguration step's reply differing; the list stops at that step.
TEST_F(MagneticCalibrationRun, AReplyThatDiffersEndsTheListWithItsErrorLine) {
  struct Case {
    std::string command, reply, error;
  };
  // A reply must match as a whole: a correct line followed by another, a line without its "\r\n"
  // and no reply at all are failures just like $ERR.
  const Case cases[] = {
      {"$SETRAWDATA,1\r\n", "$RAWDATA,1\r\n$OK\r\n", "E > Kalman Filter Error.\r\n"},
      {"$SETRAWDATA,1\r\n", "$ERR\r\n", "E > Kalman Filter Error.\r\n"},
      {"$SETOUTCONF,0,1\r\n", "$OUTCONF,0,1", "E > Output Configuration Error.\r\n"},
      {"$SETODR,64,64\r\n", "$ERR\r\n", "E > Output Data Rate Error.\r\n"},
      {"$SETMAGUSE,1\r\n", "", "E > Magnetometer Usage Error.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " -> " + c.reply);
    ASSERT_NO_FATAL_FAILURE(startAgain());
    // Has to follow startAgain(), which creates a new port and scripts the good reply for this
    // same command.
    port->answer(c.command, c.reply);
    state.scan.selected_port_label = "ZIRN-Motion-T16 (COM7)";
    ASSERT_NO_FATAL_FAILURE(start());
    QDialog* error = waitForDialog(kConfigurationErrorDialog);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(message(*error), "During configuration error occured.");
    // The failing command itself was written, hence step + 1. For $SETODR, the fourth entry, the
    // port saw four commands, and neither $SETMAGUSE nor $GO.
    const auto step = std::find(kReconfiguration.begin(), kReconfiguration.end(), c.command);
    EXPECT_EQ(port->writes(), std::vector<std::string>(kReconfiguration.begin(), step + 1));
    EXPECT_EQ(state.console.all.back(), c.error);
    EXPECT_EQ(state.console.error.back(), c.error);
    testing::expectAwaitingReconnect(state);
    pressOk(*error);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(testing::anyDialogOpen(window));
    // Counted after the dialog is closed, so a second report on the way out would show.
    EXPECT_EQ(testing::countLines(state.console.all, c.error), 1);
  }
}

// The collection after "$GO": a few samples, then reads that come back empty
// after 10 ms as a quiet line does.
void quietAfterAFewSamples(ScriptedPort& port, int samples) {
  // The count must stay below 500, or the collection would complete instead of waiting. With 0 the
  // answer to $GO is empty.
  port.answer(kGo, imuLines(testing::simulatedSensorSamples(samples)));
  port.read_delay_ms = 10;
}

TEST_F(MagneticCalibrationRun, CancelWritesOnlyStopAndClosesTheProgressDialog) {
  quietAfterAFewSamples(*port, 12);
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* progress = waitForDialog("magnetic_calibration_progress_dialog");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->windowTitle(), "Magnetometer Calibration in Progress");
  EXPECT_EQ(progress->findChild<QLabel*>("magnetic_calibration_progress_message")->text(),
            "Rotate the device so that it will cover most of the angles in sphere.\r\n"
            "This alert dialog will be closed when enough sensor data is collected.");
  auto* bar = progress->findChild<QProgressBar*>("magnetic_calibration_progress_bar");
  auto* count = progress->findChild<QLabel*>("magnetic_calibration_sample_count");
  // Waits until all 12 samples are shown, so that Cancel meets a collection that already holds
  // data. That data must lead to no coefficient write.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == "12 samples collected" && bar->value() >= 12; }));
  EXPECT_EQ(bar->maximum(), 500);
  QTest::mouseClick(testing::button(*progress, "magnetic_calibration_cancel_button"), Qt::LeftButton);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_EQ(writesAfterGo(), std::vector<std::string>{"$STOP\r\n"});
  testing::expectAwaitingReconnect(state);
  EXPECT_FALSE(session.link.busy());
}

TEST_F(MagneticCalibrationRun, EscapeOnTheProgressDialogCancelsToo) {
  quietAfterAFewSamples(*port, 3);
  ASSERT_NO_FATAL_FAILURE(start());
  QDialog* progress = waitForDialog("magnetic_calibration_progress_dialog");
  ASSERT_NE(progress, nullptr);
  QTest::qWait(50);
  // QDialog takes Escape as a rejection without any button being clicked, so this reaches the
  // cancellation by another way.
  QTest::keyClick(progress, Qt::Key_Escape);
  ASSERT_TRUE(finished());
  EXPECT_FALSE(testing::anyDialogOpen(window));
  EXPECT_EQ(writesAfterGo(), std::vector<std::string>{"$STOP\r\n"});
}

TEST_F(MagneticCalibrationRun, ASilentSensorEndsInTheFailureDialogWithOnlyStopWrittenAfterGo) {
  quietAfterAFewSamples(*port, 0);
  ASSERT_NO_FATAL_FAILURE(start());
  // The progress dialog has to appear first; only the lack of data may replace it with the failure
  // dialog.
  ASSERT_NE(waitForDialog("magnetic_calibration_progress_dialog"), nullptr);
  QDialog* failed = waitForDialog(kCalibrationFailedDialog, 8000);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(testing::openDialog(window, "magnetic_calibration_progress_dialog"), nullptr);
  EXPECT_EQ(message(*failed), "Calibration failed: not enough valid sensor data was collected. Please try again.");
  EXPECT_LT(state.calibration.collected_mag_x.size(), 1u);
  pressOk(*failed);
  ASSERT_TRUE(finished());
  EXPECT_EQ(writesAfterGo(), std::vector<std::string>{"$STOP\r\n"});
  EXPECT_FALSE(testing::anyDialogOpen(window));
}

// Samples the solver can make nothing of: all alike, or all on one plane.
TEST_F(MagneticCalibrationRun, ASolverThatCannotFinishStopsTheSensorSendsNothingAndSaysSo) {
  // `alike` repeats one identical sample. `flat` steps 0.05 radians at a time, 24.95 in all or
  // nearly four turns, round a circle with z at 0: many directions, but no extent along the third
  // axis.
  CalibrationSamples alike, flat;
  for (int i = 0; i < 500; ++i) {
    for (auto* list : {&alike.magX, &alike.magY, &alike.magZ, &alike.accX, &alike.accY}) list->push_back(100.0);
    alike.accZ.push_back(-1.0);
    const double a = i * 0.05;
    for (auto [list, v] : {std::pair{&flat.magX, 300 * std::cos(a)}, {&flat.magY, 300 * std::sin(a)}, {&flat.magZ, 0.0},
                           {&flat.accX, std::cos(a)}, {&flat.accY, std::sin(a)}, {&flat.accZ, 0.0}})
      list->push_back(v);
  }
  for (const CalibrationSamples* samples : {&alike, &flat}) {
    SCOPED_TRACE(samples == &alike ? "alike" : "flat");
    // Checks the premise directly: if the solver could handle this input, the run below would be
    // testing something else.
    ASSERT_FALSE(solveCalibration(samples->lists()).ok());
    ASSERT_NO_FATAL_FAILURE(startAgain());
    port->answer(kGo, imuLines(*samples));
    ASSERT_NO_FATAL_FAILURE(start());
    QDialog* failed = waitForDialog(kCalibrationFailedDialog, 30000);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(testing::openDialog(window, "magnetic_calibration_progress_dialog"), nullptr);
    // The full count shows that the run failed in solving, not for want of samples.
    EXPECT_EQ(state.calibration.collected_mag_x.size(), 500u);
    EXPECT_EQ(writesAfterGo(), std::vector<std::string>{"$STOP\r\n"});
    pressOk(*failed);
    ASSERT_TRUE(finished());
    EXPECT_FALSE(testing::anyDialogOpen(window));
  }
}
}  // namespace
}  // namespace zirn
