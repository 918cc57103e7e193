// The Calibration group on the offscreen platform against a scripted port:
// the four buttons, the factory reset, the gyroscope calibration's dialogs,
// countdown and check, the accelerometer parameter dialog, and the sensor
// pulled out at each step.
#include "app/main_window.h"
#include "calibration/accel_parameters_workflow.h"
#include "calibration/widgets/calibration_group.h"
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "console_probe.h"
#include "scripted_port.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zirn {
namespace {

using testing::button;
using testing::openDialog;

// The port's script and the on_write hook both match whole writes against this string, so the line
// ending belongs to it.
const std::string kCalInfoCommand = "$GETCALINFO\r\n";
const std::string kSaveCal = "$SAVECAL\r\n";

// Each test gets its own scripted port, session and visible main window. The helpers press the
// real buttons and find dialogs by name; the tests then compare the bytes the port recorded with
// AppState and with what the widgets show.
class CalibrationGroupTest : public ::testing::Test {
 public:  // the step tables reach the fixture's helpers
  // The port exists from here on, but nothing is connected until a test calls connectSensor(). The
  // check is an EXPECT because a fatal gtest assertion cannot be used in a constructor.
  CalibrationGroupTest() {
    sensor = ports->add("COM5");
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // The answers are scripted before connecting, because the connect sequence already asks for
  // them. A fatal assertion in here leaves only this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void connectSensor(const testing::SensorScript& script = {}) {
    testing::scriptSensor(*sensor, script);
    QCoro::waitFor(connectToSensor(session, sensor->name()));
    ASSERT_TRUE(state.connection.sensor_connected);
    // Several tests check later that the listener is back, which means something only if it was
    // running at the start.
    ASSERT_TRUE(session.link.listening());
  }

  void press(const char* name) { QTest::mouseClick(button(window, name), Qt::LeftButton); }
  // Runs the event loop until the dialog is open. It returns null when the time runs out, so
  // callers have to check the result before they use it.
  QDialog* waitForDialog(const char* name, int timeout_ms = 5000) {
    QDialog* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = openDialog(window, name)) != nullptr; }, timeout_ms);
    return dialog;
  }
  bool waitUntilClosed(const char* name, int timeout_ms = 5000) {
    return QTest::qWaitFor([&] { return openDialog(window, name) == nullptr; }, timeout_ms);
  }
  void answer(QDialog& dialog, const char* button_name) {
    QAbstractButton* b = button(dialog, button_name);
    // A wrong button name is reported here by name instead of crashing in the click.
    ASSERT_NE(b, nullptr) << button_name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Takes the write count noted earlier and returns what was written after it. With from = 5 and
  // the later writes "$STOP\r\n", "\n" and "$GYCAL\r\n", the result holds the two commands without
  // the line feed.
  std::vector<std::string> writesSince(std::size_t from) const {
    const std::vector<std::string> all = sensor->writes();
    std::vector<std::string> since;
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i] != "\n") since.push_back(all[i]);  // the connection check's line feeds
    return since;
  }
  // The question's title, text and its two buttons' texts.
  static void expectQuestion(QDialog& d, const QString& title, const QString& text,
                             std::pair<const char*, QString> confirm, std::pair<const char*, QString> cancel) {
    EXPECT_EQ(d.windowTitle(), title);
    EXPECT_TRUE(d.isModal());
    // The message label's name is built from the dialog's: a dialog named "factory_reset_dialog"
    // needs a label named "factory_reset_dialog_message".
    EXPECT_EQ(d.findChild<QLabel*>(d.objectName() + "_message")->text(), text);
    EXPECT_EQ(button(d, confirm.first)->text(), confirm.second);
    EXPECT_EQ(button(d, cancel.first)->text(), cancel.second);
  }
  QString tooltip(const char* name) { return button(window, name)->toolTip(); }
  // Reads the colour from the button's icon and not from AppState, so a state change that never
  // reached the button fails the test.
  QColor colour(const char* name) { return testing::iconColour(button(window, name)); }
  // The group redraws on its own timer.
  bool waitForColour(const char* name, Colour expected) {
    return QTest::qWaitFor([&] { return colour(name) == QColor::fromRgba(expected); }, 2000);
  }

  // Start pressed; `countdown` is the dialog that follows.
  void startGyroscopeCalibration(QDialog*& countdown) {
    // The dialog goes out through a reference because a function with ASSERT checks must return
    // void. It stays null if the start dialog never opens.
    press("gyroscope_calibration_button");
    QDialog* start = waitForDialog("gyroscope_calibration_start_dialog");
    ASSERT_NE(start, nullptr);
    answer(*start, "gyroscope_calibration_start_button");
    countdown = waitForDialog("gyroscope_calibration_countdown_dialog");
    ASSERT_NE(countdown, nullptr);
  }
  // Start pressed, the countdown waited out, OK pressed; returns once the
  // countdown dialog has closed.
  void runGyroscopeCalibration() {
    QDialog* countdown = nullptr;
    ASSERT_NO_FATAL_FAILURE(startGyroscopeCalibration(countdown));
    QAbstractButton* ok = button(*countdown, "gyroscope_calibration_countdown_button");
    // A click on a disabled button has no effect, so the wait for the countdown's end has to come
    // before the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 5000));
    QTest::mouseClick(ok, Qt::LeftButton);
    // The dialog stays open while the check runs, so its closing marks the moment when the outcome
    // can be examined.
    ASSERT_TRUE(waitUntilClosed("gyroscope_calibration_countdown_dialog"));
  }

  QDialog* openAccelDialog() {
    press("accelerometer_calibration_button");
    QDialog* dialog = waitForDialog("accelerometer_calibration_dialog");
    if (dialog) {
      // A field gets keyboard focus only in an active window; without this, the waits for
      // hasFocus() in the tests could time out.
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    return dialog;
  }
  static QLineEdit* input(QDialog& d, const char* name) { return d.findChild<QLineEdit*>(name); }
  // Focused, with its whole text selected, so that typing replaces it.
  static void focusAndSelect(QLineEdit* field) {
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
  }
  // Reads the six inputs in the order offsets X, Y, Z, then scale factors X, Y, Z. shownTexts()
  // and values() keep the same order, and so do the fields of $SETACCELPARAMS.
  static QStringList inputTexts(QDialog& d) {
    QStringList texts;
    for (const char* name : {"Ox_text_field_widget", "Oy_text_field_widget", "Oz_text_field_widget",
                             "thetax_text_field_widget", "thetay_text_field_widget", "thetaz_text_field_widget"})
      texts << input(d, name)->text();
    return texts;
  }
  // These texts come from AppState, so they can be compared while the dialog is closed.
  std::vector<std::string> shownTexts() const {
    return {state.calibration.accel_Ox_text,     state.calibration.accel_Oy_text,     state.calibration.accel_Oz_text,
            state.calibration.accel_thetax_text, state.calibration.accel_thetay_text, state.calibration.accel_thetaz_text};
  }
  std::vector<double> values() const {
    return {state.calibration.accel_Ox, state.calibration.accel_Oy, state.calibration.accel_Oz, state.calibration.accel_thetax, state.calibration.accel_thetay, state.calibration.accel_thetaz};
  }

  // The order of these members matters: the session needs the ports, and the state reference and
  // the window need the session. Destruction runs the other way round, so the window goes before
  // the session it uses.
  testing::FastWorkflowClock clock;
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  // Helpers reach the port through this pointer, so a test that assigns another port here makes
  // connectSensor() and writesSince() work on that one.
  std::shared_ptr<testing::ScriptedPort> sensor;
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
};

// ------------------------------------------------------------- the group ---

TEST_F(CalibrationGroupTest, FourButtonsInOrderUnderTheirCaption) {
  QWidget* group = window.findChild<QWidget*>("Gyro_and_mag_calibration_container");
  ASSERT_NE(group, nullptr);
  const char* names[] = {"gyroscope_calibration_button", "magnetic_calibration_button",
                         "accelerometer_calibration_button", "factory_reset_button"};
  // Starts below zero so that a first button at the group's left edge, x = 0, still passes the
  // comparison.
  int previous_x = -1;
  for (const char* name : names) {
    QAbstractButton* b = group->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    // The position is mapped to the group because x() alone is relative to the button's direct
    // parent, which may be a nested widget.
    EXPECT_GT(b->mapTo(group, QPoint(0, 0)).x(), previous_x) << name;
    previous_x = b->mapTo(group, QPoint(0, 0)).x();
  }
  auto* caption = group->findChild<QLabel*>("Gyro_and_mag_calibration_caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "Calibration");
  // Between the Go / Stop and the logging group.
  const auto x = [&](const char* name) { return window.findChild<QWidget*>(name)->mapTo(&window, QPoint(0, 0)).x(); };
  EXPECT_LT(x("GO_and_STOP_container"), x("Gyro_and_mag_calibration_container"));
  EXPECT_LT(x("Gyro_and_mag_calibration_container"), x("logging_container"));
}

TEST_F(CalibrationGroupTest, TooltipsAndColoursFollowTheSensorsCalibrationState) {
  EXPECT_EQ(tooltip("gyroscope_calibration_button"), "Gyroscope Calibration(Application Newly Opened!)");
  EXPECT_EQ(tooltip("magnetic_calibration_button"), "Magnetic Calibration(Application Newly Opened!)");
  EXPECT_EQ(tooltip("accelerometer_calibration_button"), "Accelerometer Calibration(Parameters)");
  EXPECT_EQ(tooltip("factory_reset_button"), "Factory Reset");
  for (const char* name : {"gyroscope_calibration_button", "magnetic_calibration_button",
                           "accelerometer_calibration_button", "factory_reset_button"})
    EXPECT_EQ(colour(name), QColor::fromRgba(colours::white)) << name;

  // In this reply Y stands for a calibrated gyroscope and N for an uncalibrated magnetometer. Two
  // different values show that the buttons are not fed from the same one.
  ASSERT_NO_FATAL_FAILURE(connectSensor({.state_info = "$STATEINFO,100,LS,3,Y,N,1,1,0\r\n"}));
  // The colours are waited for first, as the group redraws on its timer; the tooltips after them
  // are read without a wait.
  EXPECT_TRUE(waitForColour("gyroscope_calibration_button", colours::green));
  EXPECT_TRUE(waitForColour("magnetic_calibration_button", colours::red));
  EXPECT_EQ(tooltip("gyroscope_calibration_button"), "Gyroscope Calibration(Calibrated.)");
  EXPECT_EQ(tooltip("magnetic_calibration_button"), "Magnetic Calibration(Not Calibrated!)");
  // The other two buttons have no calibration state to show, so connecting leaves them white.
  EXPECT_EQ(colour("accelerometer_calibration_button"), QColor::fromRgba(colours::white));
  EXPECT_EQ(colour("factory_reset_button"), QColor::fromRgba(colours::white));
}

TEST_F(CalibrationGroupTest, WithoutASensorTheCalibrationButtonsDoNothing) {
  auto* group = window.findChild<CalibrationGroup*>("Gyro_and_mag_calibration_container");
  QSignalSpy magnetic(group, &CalibrationGroup::magneticCalibrationRequested);
  press("gyroscope_calibration_button");
  press("magnetic_calibration_button");
  press("accelerometer_calibration_button");
  // Gives a dialog that opens late the time to appear; without the wait the next check could pass
  // too early.
  QTest::qWait(50);
  EXPECT_EQ(window.findChildren<QDialog*>().size(), 0);
  EXPECT_EQ(magnetic.count(), 0);

  ASSERT_NO_FATAL_FAILURE(connectSensor());
  // The same press now gives one signal, which shows that the zero above came from the missing
  // sensor and not from a button that is not wired up.
  press("magnetic_calibration_button");
  EXPECT_EQ(magnetic.count(), 1) << "the magnetic calibration's flow takes it from here";
}

// -------------------------------------------------------- factory reset ---

TEST_F(CalibrationGroupTest, FactoryResetNoWritesNothingAndYesWritesTheFifteenBytesUnlogged) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  // The scripted answer gives the console something to log, so the unchanged count further down
  // also covers the reply and not just the command.
  sensor->answer("$FACTORYRESET\r\n", "$OK\r\n");
  const std::size_t writes = sensor->writes().size();
  // Appends are counted rather than lines compared, so an added line of whatever text shows.
  const auto console = state.console.all.appends();

  press("factory_reset_button");
  QDialog* question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  expectQuestion(*question, "Factory Reset", "Do you want to reset sensor to factory default?",
                 {"factory_reset_yes_button", "Yes"}, {"factory_reset_no_button", "No"});
  answer(*question, "factory_reset_no_button");
  ASSERT_TRUE(waitUntilClosed("factory_reset_dialog"));
  // A write caused by the answer would come from the event loop, so the loop runs for a moment
  // before the port's record is read.
  QTest::qWait(50);
  EXPECT_EQ(writesSince(writes), std::vector<std::string>{});

  // A stray Enter answers No.
  press("factory_reset_button");
  question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  // The key goes to the dialog itself and not to one of its buttons, so the dialog's own handling
  // of Enter decides.
  QTest::keyClick(question, Qt::Key_Return);
  ASSERT_TRUE(waitUntilClosed("factory_reset_dialog"));
  QTest::qWait(50);
  EXPECT_EQ(writesSince(writes), std::vector<std::string>{});

  press("factory_reset_button");
  question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  answer(*question, "factory_reset_yes_button");
  ASSERT_TRUE(waitUntilClosed("factory_reset_dialog"));
  // Both conditions are needed: the command may be recorded while the exchange still holds the
  // link, and the listener check below needs the link free again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !writesSince(writes).empty() && !session.link.busy(); }));
  QTest::qWait(50);  // the sensor's answer had its chance to reach the console
  const std::vector<std::string> sent = writesSince(writes);
  ASSERT_EQ(sent, std::vector<std::string>{"$FACTORYRESET\r\n"});
  // The text has 13 characters, from the dollar sign to the final T, and the carriage return and
  // line feed make 15.
  EXPECT_EQ(sent.front().size(), 15u);
  EXPECT_EQ(state.console.all.appends(), console);
  EXPECT_TRUE(session.link.listening()) << "the stream listener is back";
}

TEST_F(CalibrationGroupTest, FactoryResetWithoutASensorAsksButWritesNothing) {
  press("factory_reset_button");
  QDialog* question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  answer(*question, "factory_reset_yes_button");
  ASSERT_TRUE(waitUntilClosed("factory_reset_dialog"));
  // The whole record can be compared here without a starting count, because nothing has been
  // connected and so not even a connection check has written.
  EXPECT_EQ(sensor->writes(), std::vector<std::string>{});
  EXPECT_EQ(state.console.all.appends(), 0u);
}

// ------------------------------------------------------------ gyroscope ---

TEST_F(CalibrationGroupTest, GyroscopeStartDialogCloseSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  // Connecting writes to the port too, so the count is taken after it.
  const std::size_t writes = sensor->writes().size();
  press("gyroscope_calibration_button");
  QDialog* start = waitForDialog("gyroscope_calibration_start_dialog");
  ASSERT_NE(start, nullptr);
  expectQuestion(*start, "Gyroscope Calibration",
                 "Hold device without any kind of movement and click start to begin calibration.",
                 {"gyroscope_calibration_start_button", "Start"}, {"gyroscope_calibration_close_button", "Close"});
  answer(*start, "gyroscope_calibration_close_button");
  ASSERT_TRUE(waitUntilClosed("gyroscope_calibration_start_dialog"));
  QTest::qWait(50);
  EXPECT_EQ(writesSince(writes), std::vector<std::string>{});
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Calibrated.") << "unchanged from the connection";
}

TEST_F(CalibrationGroupTest, GyroscopeCountdownSixToZeroThenEnabledAfterTheSeventhSecond) {
  // Takes the place of the fixture's faster clock for this test, so that each countdown text stays
  // long enough to be seen.
  testing::FastWorkflowClock slower(0.1);  // a "second" of 100 ms
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  QDialog* countdown = nullptr;
  ASSERT_NO_FATAL_FAILURE(startGyroscopeCalibration(countdown));
  // Started only once the dialog has been found, so it measures slightly less than the full
  // countdown.
  QElapsedTimer since_shown;
  since_shown.start();
  EXPECT_EQ(countdown->windowTitle(), "Gyroscope Calibration");
  EXPECT_EQ(countdown->findChild<QLabel*>("gyroscope_calibration_countdown_message")->text(),
            "Hold divice without any kind of movement wait 6 seconds and click 'OK' button.\r\n"
            "After click system will check whether calibration success or not!");
  QAbstractButton* ok = button(*countdown, "gyroscope_calibration_countdown_button");
  ASSERT_NE(ok, nullptr);

  // The first text is recorded by hand, since the watcher below adds an entry only when the text
  // differs from the last one.
  QStringList shown{ok->text()};
  std::vector<bool> enabled{ok->isEnabled()};
  QTimer watch;
  // Looks every 5 ms, about 20 times for each text of 100 ms, so no step should slip through. Text
  // and enabled state are taken in the same call, which keeps the two lists matched entry by
  // entry.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (ok->text() == shown.back()) return;
    shown << ok->text();
    enabled.push_back(ok->isEnabled());
  });
  watch.start(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 3000));
  watch.stop();
  // Seven steps of 100 ms make 700 ms; the bound is 50 ms lower because the timer started after
  // the dialog appeared.
  EXPECT_GE(since_shown.elapsed(), 650) << "seven scaled seconds";
  EXPECT_EQ(shown, (QStringList{"OK |  6s", "OK |  5s", "OK |  4s", "OK |  3s", "OK |  2s", "OK |  1s", "OK |  0s",
                                "OK"}));
  // The seven texts from 6s to 0s belong to a disabled button, so reaching zero is not enough: the
  // button is enabled one step later, together with the plain "OK".
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, false, false, true}));

  // Escape does not close it: only the run does.
  QTest::keyClick(countdown, Qt::Key_Escape);
  EXPECT_TRUE(countdown->isVisible());
  // The button may be deleted or just hidden when the check starts. QPointer turns null on
  // deletion, so the condition below covers both without touching a dead object.
  QPointer<QAbstractButton> pressed(ok);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed || pressed->isHidden(); })) << "no button while the check runs";
  EXPECT_TRUE(waitUntilClosed("gyroscope_calibration_countdown_dialog"));
}

TEST_F(CalibrationGroupTest, GyroscopeCheckOutcomes) {
  struct Case {
    std::string name;
    std::string reply;       // answered to $GETCALINFO
    std::string later_part;  // fed to the port a moment later, in a read of its own
    bool calibrated;
  };
  // The gyroscope's result is the first number of the reply: 1,0 counts as calibrated although the
  // magnetometer is not. A missing or different reply has the same outcome as a 0.
  const Case cases[] = {
      {"gyroscope and magnetometer calibrated", "$CALINFO,1,1\r\n", "", true},
      {"gyroscope calibrated, magnetometer not", "$CALINFO,1,0\r\n", "", true},
      {"the reply cut in two reads", "$CALIN", "FO,1,0\r\n", true},
      {"the sensor could not calibrate", "$CALINFO,0,0\r\n", "", false},
      {"no reply", "", "", false},
      {"another reply", "$ERR\r\n", "", false},
  };
  // The connection itself reports an uncalibrated gyroscope, and all cases then run one after
  // another on this one connection.
  ASSERT_NO_FATAL_FAILURE(connectSensor({.state_info = "$STATEINFO,100,LS,3,N,N,1,1,0\r\n"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The opposite of what is expected, so that the outcome shows.
    state.calibration.gyro_calibration_status = c.calibrated ? "Not Calibrated!" : "Calibrated.";
    // The icon colour is preset to the opposite as well, and GO and STOP are set as for a running
    // stream, so the check has to change all of them to pass.
    state.view.gyroscope_calibration_icon_color = c.calibrated ? colours::red : colours::green;
    state.connection.GO_color = colours::green;
    state.connection.STOP_color = colours::white;
    // Replaces the reply scripted for the case before. An empty string stands for a sensor that
    // stays silent.
    sensor->answer(kCalInfoCommand, c.reply);
    if (!c.later_part.empty()) {
      // Written on the UI thread: the rest comes while the check reads.
      sensor->on_write = [this, c](const std::string& written) {
        // For the split case the port first answers "$CALIN", and 15 ms later this feeds
        // "FO,1,0\r\n". The check has to join the two reads to find the reply. The case is
        // captured by value, so the delayed call has its own copy.
        if (written == kCalInfoCommand) QTimer::singleShot(15, &window, [this, c] { sensor->feed(c.later_part); });
      };
    }
    const std::size_t writes = sensor->writes().size();
    const auto sent_lines = state.console.sent.appends();
    ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
    // Removed after each case, because a case without a second part sets no hook and would
    // otherwise run with the old one.
    sensor->on_write = nullptr;

    // The list is the same for all cases: $SAVECAL follows even when the reply is missing or
    // reports a failure.
    EXPECT_EQ(writesSince(writes),
              (std::vector<std::string>{"$STOP\r\n", "$GYCAL\r\n", kCalInfoCommand, kSaveCal}));
    // Four commands reach the port but two reach the log, so $GETCALINFO and $SAVECAL have to stay
    // out of it.
    EXPECT_EQ(state.console.sent.appends() - sent_lines, 2u) << "$STOP and $GYCAL are logged, nothing else";
    EXPECT_EQ(state.console.sent.back(), "H > $GYCAL\r\n");
    EXPECT_EQ(state.calibration.gyro_calibration_status, c.calibrated ? "Calibrated." : "Not Calibrated!");
    EXPECT_TRUE(waitForColour("gyroscope_calibration_button", c.calibrated ? colours::green : colours::red));
    EXPECT_EQ(state.connection.GO_color, colours::white);
    EXPECT_EQ(state.connection.STOP_color, colours::red);
    // The state was compared just above; this waits until the two buttons have picked it up on
    // their own redraw.
    EXPECT_TRUE(waitForColour("GO_button", colours::white));
    EXPECT_TRUE(waitForColour("STOP_button", colours::red));
    // The next case starts another run on the same link, so this one has to be finished with it
    // first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session.link.listening() && !session.link.busy(); }))
        << "the stream listener is back after the check";
  }
}

TEST_F(CalibrationGroupTest, GyroscopeReadsAreShortDuringTheCheckAndOneReadFollowsSaveCal) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  // This reply is 14 bytes long with its line ending, the same size as the first read expected
  // below, so a single read can hold all of it.
  sensor->answer(kCalInfoCommand, "$CALINFO,1,0\r\n");
  const std::size_t reads = sensor->read_requests.size();
  const std::size_t events = sensor->events().size();
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  // Copies the requests made since the count above, leaving out those of the connection.
  const std::vector<std::pair<std::size_t, int>> requested(sensor->read_requests.begin() + reads,
                                                           sensor->read_requests.end());
  // Fatal on purpose, since the next lines index both entries. A third entry would mean that the
  // check went on reading after a complete reply.
  ASSERT_EQ(requested.size(), 2u) << "the reply is in the first read";
  EXPECT_EQ(requested[0], (std::pair<std::size_t, int>{14, 4}));
  EXPECT_EQ(requested[1], (std::pair<std::size_t, int>{600, 100}));
  std::vector<std::string> order;
  const std::vector<std::string> all = sensor->events();
  // Events carry a "write " or "read " prefix, so the connection check's line feed appears here as
  // "write \n" and is skipped in that form.
  for (std::size_t i = events; i < all.size(); ++i)
    if (all[i] != "write \n") order.push_back(all[i]);
  // The place of each read matters as much as the writes: the reply is read before $SAVECAL goes
  // out, and the last read comes after it.
  EXPECT_EQ(order, (std::vector<std::string>{"write $STOP\r\n", "write $GYCAL\r\n", "write $GETCALINFO\r\n",
                                             "read 14", "write $SAVECAL\r\n", "read 600"}));
}

TEST_F(CalibrationGroupTest, GyroscopeWithoutAReplyAfterAnEarlierSuccessIsNotCalibrated) {
  ASSERT_NO_FATAL_FAILURE(connectSensor({.state_info = "$STATEINFO,100,LS,3,N,N,1,1,0\r\n"}));
  sensor->answer(kCalInfoCommand, "$CALINFO,1,1\r\n");
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  // The second run proves something only if the status really was "Calibrated." before it, so a
  // failure here ends the test.
  ASSERT_EQ(state.calibration.gyro_calibration_status, "Calibrated.");
  // With no reply this time, a result kept from the first run would show up as a false success.
  sensor->answer(kCalInfoCommand, "");
  ASSERT_NO_FATAL_FAILURE(runGyroscopeCalibration());
  EXPECT_EQ(state.calibration.gyro_calibration_status, "Not Calibrated!");
  EXPECT_EQ(state.view.gyroscope_calibration_icon_color, colours::red);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return tooltip("gyroscope_calibration_button") == "Gyroscope Calibration(Not Calibrated!)"; }));
}

// -------------------------------------------------------- accelerometer ---

TEST_F(CalibrationGroupTest, AccelerometerDialogShowsTheRowsAndTheConnectedValues) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  QDialog* d = openAccelDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Accelerometer Calibration");
  EXPECT_TRUE(d->isModal());
  // The values come from the default sensor script. Whole numbers are shown with a decimal place,
  // as in "2.0" and "1.0".
  EXPECT_EQ(inputTexts(*d), (QStringList{"0.01", "-0.02", "2.0", "1.0", "1.0005", "0.9995"}));
  QStringList labels;
  // The search is limited to the parameters panel, so labels elsewhere in the dialog do not enter
  // the list.
  for (QLabel* label : d->findChild<QWidget*>("accelerometer_parameters_panel")->findChildren<QLabel*>())
    labels << label->text();
  EXPECT_EQ(labels, (QStringList{"Accelerometer Offset X:", "Accelerometer Offset Y:", "Accelerometer Offset Z:",
                                 "Accelerometer Scale Factor X:", "Accelerometer Scale Factor Y:",
                                 "Accelerometer Scale Factor Z:"}));
  const char* hints[][2] = {{"Ox_text_field_widget", "Set Accel Ox"},         {"Oy_text_field_widget", "Set Accel Oy"},
                            {"Oz_text_field_widget", "Set Accel Oz"},         {"thetax_text_field_widget", "Set Accel thetax"},
                            {"thetay_text_field_widget", "Set Accel thetay"}, {"thetaz_text_field_widget", "Set Accel thetaz"}};
  for (const auto& [name, hint] : hints) EXPECT_EQ(input(*d, name)->placeholderText(), hint) << name;
  EXPECT_EQ(button(*d, "accelerometer_calibration_close_button")->text(), "Close");
  EXPECT_EQ(button(*d, "accelerometer_calibration_save_button")->text(), "Save and Send Calibration");
}

TEST_F(CalibrationGroupTest, AccelerometerInputsFilterAndSettleAsTyped) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  QDialog* d = openAccelDialog();
  ASSERT_NE(d, nullptr);
  QLineEdit* field = input(*d, "Ox_text_field_widget");
  struct Case {
    QString keys;
    QString shown;
  };
  // Letters are dropped, so "a1b2" leaves 12. Values are held between -1000 and 1000: after "100"
  // the last 1 of "1001" would pass the limit, and the text becomes 1000. A leading point gets a
  // zero in front, a second minus is ignored, and an unfinished "5." stays as typed.
  const Case cases[] = {
      {"a1b2", "12"}, {"1001", "1000"}, {"-1000.5", "-1000"}, {"1000", "1000"}, {"-1000", "-1000"},
      {".", "0."},    {"-.", "-0."},    {"--", "-"},          {"5.", "5."},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(focusAndSelect(field));
    // Empties the field before typing, so that the case's first character is filtered as the start
    // of a text.
    QTest::keyClick(field, Qt::Key_Delete);
    // Sends the keys one by one, so the filter sees every intermediate text and not just the
    // finished one.
    QTest::keyClicks(field, c.keys);
    EXPECT_EQ(field->text(), c.shown) << c.keys.toStdString();
  }

  // Enter, Tab and a click beside the inputs show the canonical value.
  ASSERT_NO_FATAL_FAILURE(focusAndSelect(field));
  QTest::keyClicks(field, "5");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "5.0");
  EXPECT_TRUE(d->isVisible()) << "Enter confirms the input, not the dialog";
  ASSERT_NO_FATAL_FAILURE(focusAndSelect(field));
  // Leading zeros are allowed while typing and disappear when the field settles: 00012 becomes
  // 12.0.
  QTest::keyClicks(field, "00012");
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_EQ(field->text(), "12.0");
  EXPECT_FALSE(field->hasFocus());
  // The cast gives null both when nothing has the focus and when another kind of widget has it;
  // only a move to another input fails.
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "Tab takes the focus from the inputs";
  ASSERT_NO_FATAL_FAILURE(focusAndSelect(field));
  QTest::keyClick(field, Qt::Key_Delete);
  // The point (2, 2) lies in the dialog's corner, beside the inputs. The field is empty at that
  // moment, so the click has to settle an empty text.
  QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(field->text(), "0.0") << "clearing means zero";
}

TEST_F(CalibrationGroupTest, AccelerometerCloseAndEscapeRestoreTheTextsAndSendNothing) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  const std::vector<std::string> texts = shownTexts();
  const std::vector<double> before = values();
  const std::size_t writes = sensor->writes().size();
  // Both ways out are tried in turn on the same connection, so the second pass also shows that the
  // first left nothing behind.
  for (bool escape : {false, true}) {
    QDialog* d = openAccelDialog();
    ASSERT_NE(d, nullptr);
    for (const char* name : {"Ox_text_field_widget", "thetaz_text_field_widget"}) {
      QLineEdit* field = input(*d, name);
      ASSERT_NO_FATAL_FAILURE(focusAndSelect(field));
      QTest::keyClicks(field, "7");
      // Tab settles the 7 as a finished input, so closing has to undo an accepted edit and not
      // just drop half-typed text.
      QTest::keyClick(field, Qt::Key_Tab);
    }
    if (escape)
      QTest::keyClick(d, Qt::Key_Escape);
    else
      answer(*d, "accelerometer_calibration_close_button");
    ASSERT_TRUE(waitUntilClosed("accelerometer_calibration_dialog"));
    EXPECT_EQ(shownTexts(), texts);
    EXPECT_EQ(values(), before);
  }
  QTest::qWait(50);
  EXPECT_EQ(writesSince(writes), std::vector<std::string>{});
  // Opened again, it shows what it showed before the edits.
  QDialog* d = openAccelDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(inputTexts(*d), (QStringList{"0.01", "-0.02", "2.0", "1.0", "1.0005", "0.9995"}));
}

TEST_F(CalibrationGroupTest, AccelerometerSaveSendsTheParametersThenSaveCalAHundredMillisecondsLater) {
  // Runs the workflow at its real speed, because the gap between the two writes is measured in
  // milliseconds here.
  testing::FastWorkflowClock real_time(1.0);
  // The sensor reports plain integers here, while the command expected below writes them as 0.0
  // and 1.0.
  ASSERT_NO_FATAL_FAILURE(connectSensor({.accel_params = "$ACCELPARAMS,0,0,0,1,1,1\r\n"}));
  std::vector<std::pair<std::string, qint64>> timed;
  QElapsedTimer clock;
  clock.start();
  // The hook notes each write with its time and skips the connection check's line feeds. It refers
  // to local variables of this test, so it has to be removed before they go out of scope.
  sensor->on_write = [&](const std::string& bytes) {
    if (bytes != "\n") timed.emplace_back(bytes, clock.elapsed());
  };
  const std::size_t reads = sensor->read_requests.size();
  QDialog* d = openAccelDialog();
  ASSERT_NE(d, nullptr);
  answer(*d, "accelerometer_calibration_save_button");
  ASSERT_TRUE(waitUntilClosed("accelerometer_calibration_dialog"));
  sensor->on_write = nullptr;

  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0].first, "$SETACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n");
  EXPECT_EQ(timed[1].first, kSaveCal);
  // The lower bound is 95 and not 100 because both times are cut to whole milliseconds and timers
  // may fire slightly early.
  EXPECT_GE(timed[1].second - timed[0].second, 95);
  EXPECT_EQ(state.console.sent.back(), "H > $SETACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n");
  // Exactly one read is added by the save; the size is compared with the one in the last entry.
  ASSERT_EQ(sensor->read_requests.size(), reads + 1);
  EXPECT_EQ(sensor->read_requests.back(), (std::pair<std::size_t, int>{30, 100}));
}

TEST_F(CalibrationGroupTest, AccelerometerSaveSendsTheEditedValuesAndKeepsThem) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  QDialog* d = openAccelDialog();
  ASSERT_NE(d, nullptr);
  // Covers a negative fraction, an input left empty and a whole number. The other three inputs
  // stay untouched and must be sent as they were.
  const std::pair<const char*, const char*> typed[] = {{"Ox_text_field_widget", "-0.5"},
                                                       {"Oz_text_field_widget", ""},
                                                       {"thetay_text_field_widget", "2"}};
  // From input to input by pointer, as a user goes: each one left settles.
  for (const auto& [name, keys] : typed) {
    QLineEdit* field = input(*d, name);
    // The click takes the focus from the previous input, and that loss of focus is what settles
    // its text.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, keys);
  }
  answer(*d, "accelerometer_calibration_save_button");
  ASSERT_TRUE(waitUntilClosed("accelerometer_calibration_dialog"));
  // Offset X is the typed -0.5, offset Z was cleared and becomes 0.0, and the typed 2 becomes 2.0
  // in the fifth place. The remaining three are the connected values.
  EXPECT_EQ(state.console.sent.back(), "H > $SETACCELPARAMS,-0.5,-0.02,0.0,1.0,2.0,0.9995\r\n");
  EXPECT_EQ(values(), (std::vector<double>{-0.5, -0.02, 0.0, 1.0, 2.0, 0.9995}));
  // The last input still had the focus: the click on Save settled it.
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"-0.5", "-0.02", "0.0", "1.0", "2.0", "0.9995"}));
}

TEST_F(CalibrationGroupTest, AccelerometerSaveWithoutAnOpenPortLogsTheLineAndWritesNothing) {
  // Calls the workflow directly, since the button opens no dialog without a sensor.
  QCoro::waitFor(sendAccelParameters(session, {0.5, 0.0, -2.0, 1.0, 1.25, 1e-7}));
  // The numbers are written in their short form: whole values keep one decimal, and 1e-7 stays in
  // exponent form instead of turning into a row of zeros.
  EXPECT_EQ(state.console.sent.back(), "H > $SETACCELPARAMS,0.5,0.0,-2.0,1.0,1.25,1e-7\r\n");
  // The values are kept in AppState even though there was no port to send them to.
  EXPECT_EQ(values(), (std::vector<double>{0.5, 0.0, -2.0, 1.0, 1.25, 1e-7}));
  EXPECT_EQ(sensor->writes(), std::vector<std::string>{});
  EXPECT_FALSE(session.link.busy());
}

// ------------------------------------------------- the sensor pulled out ---

TEST_F(CalibrationGroupTest, PullingTheSensorClosesTheCalibrationDialogsWithOneLostLine) {
  // One moment at which the sensor is pulled: the button that starts the flow, the dialog that
  // must be open by then, and the way to get there.
  struct Step {
    const char* name;
    const char* button;
    const char* dialog;
    // Left null where the dialog opened by the button is already the one wanted. The functions
    // capture nothing and get the fixture as an argument, which is why its helpers are public.
    std::function<void(CalibrationGroupTest&, QDialog&)> reach;  // from the button's dialog to the step
  };
  const Step steps[] = {
      {"gyroscope start dialog", "gyroscope_calibration_button", "gyroscope_calibration_start_dialog", nullptr},
      {"gyroscope countdown", "gyroscope_calibration_button", "gyroscope_calibration_countdown_dialog",
       [](CalibrationGroupTest& t, QDialog& start) {
         t.answer(start, "gyroscope_calibration_start_button");
         ASSERT_NE(t.waitForDialog("gyroscope_calibration_countdown_dialog"), nullptr);
       }},
      {"gyroscope check", "gyroscope_calibration_button", "gyroscope_calibration_countdown_dialog",
       [](CalibrationGroupTest& t, QDialog& start) {
         t.answer(start, "gyroscope_calibration_start_button");
         QDialog* countdown = t.waitForDialog("gyroscope_calibration_countdown_dialog");
         ASSERT_NE(countdown, nullptr);
         QAbstractButton* ok = button(*countdown, "gyroscope_calibration_countdown_button");
         ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }));
         QTest::mouseClick(ok, Qt::LeftButton);
         // Waits until the check holds the link, so that the sensor disappears in the middle of
         // the exchange and not before it.
         ASSERT_TRUE(QTest::qWaitFor([&] { return t.session.link.busy(); })) << "the check has the port";
       }},
      {"accelerometer dialog", "accelerometer_calibration_button", "accelerometer_calibration_dialog", nullptr},
  };
  // Matched to steps by index, so both tables need the same order and length. The countdown and
  // check steps also begin at the start dialog, as their button opens that one first.
  const char* first_dialog[] = {"gyroscope_calibration_start_dialog", "gyroscope_calibration_start_dialog",
                                "gyroscope_calibration_start_dialog", "accelerometer_calibration_dialog"};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.name);
    // Each pass gets its own port, COM10 to COM13, because the port of the pass before has lost
    // its link. connectSensor() then works on the new one.
    sensor = ports->add("COM" + std::to_string(10 + i));  // another sensor, plugged in
    ASSERT_NO_FATAL_FAILURE(connectSensor());
    const std::vector<std::string> texts = shownTexts();
    // The console keeps the lines of earlier passes, so only the difference from this count
    // belongs to the current one.
    const int lost_before = testing::countLines(state.console.all, testing::kLostLine);
    press(step.button);
    QDialog* first = waitForDialog(first_dialog[i]);
    ASSERT_NE(first, nullptr);
    if (step.reach) {
      ASSERT_NO_FATAL_FAILURE(step.reach(*this, *first));
    }
    // Checked without waiting: the step must already have been reached when the link is dropped.
    ASSERT_NE(openDialog(window, step.dialog), nullptr);
    sensor->dropLink();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const QList<QDialog*> dialogs = window.findChildren<QDialog*>();
          // Visibility is tested rather than the number of dialogs, as a closed dialog can remain
          // a child of the window until it is deleted.
          return std::none_of(dialogs.begin(), dialogs.end(), [](QDialog* d) { return d->isVisible(); });
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state.connection.sensor_connected; }));
    // Leaves time for a second lost line, which could come from another part of the session that
    // also notices the dead port.
    QTest::qWait(50);
    EXPECT_EQ(testing::countLines(state.console.all, testing::kLostLine) - lost_before, 1);
    // Losing the sensor must leave the accelerometer texts as they were, just as closing the
    // dialog does.
    EXPECT_EQ(shownTexts(), texts);
  }
}

TEST_F(CalibrationGroupTest, FactoryResetAfterTheSensorWasPulledWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(connectSensor());
  press("factory_reset_button");
  QDialog* question = waitForDialog("factory_reset_dialog");
  ASSERT_NE(question, nullptr);
  // The link drops while the question is open. Unlike the calibration dialogs, this one stays and
  // can still be answered afterwards.
  sensor->dropLink();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.connection.sensor_connected; }));
  // Counted after the loss has been noticed, so what the connection wrote before does not matter
  // and an attempt made by the answer would show.
  const std::size_t writes = sensor->writes().size();
  answer(*question, "factory_reset_yes_button");
  ASSERT_TRUE(waitUntilClosed("factory_reset_dialog"));
  QTest::qWait(50);
  EXPECT_EQ(sensor->writes().size(), writes);
  // The late Yes must not report the loss a second time; the one line comes from the pull itself.
  EXPECT_EQ(testing::countLines(state.console.all, testing::kLostLine), 1);
}

}  // namespace
}  // namespace zirn
