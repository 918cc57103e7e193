// Scan All Ports through the top bar, against scripted ports: what is
// listed, what each probed port sees, and the dialogs around it.
#include "app/top_bar.h"
#include "app/main_window.h"
#include "connection/device_session.h"
#include "connection/widgets/scan_dialogs.h"
#include "scripted_port.h"
#include "console_probe.h"
#include "state/app_state.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::ScriptedPort;
using testing::ScriptedPortSystem;

// Drives the real main window against scripted ports. Tests add ports after the window exists,
// which works because a scan looks the ports up when it runs. The counters and write lists of each
// port then show what the scan or connect did to it.
class PortScan : public ::testing::Test {
 protected:
  PortScan() {
    window.show();
    // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor does not
    // allow that.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Adds a port that answers as the given model. The returned pointer is shared with the port
  // system, so a test can still make the port refuse or slow down, and read its counters later.
  std::shared_ptr<ScriptedPort> sensorOn(const std::string& name, const std::string& model) {
    auto port = ports->add(name);
    testing::scriptSensor(*port, {.model = model});
    return port;
  }

  testing::FastWorkflowClock clock;
  // The order of these members matters: the session takes the ports, `state` refers into the
  // session, and the window is built on the session.
  std::shared_ptr<ScriptedPortSystem> ports = std::make_shared<ScriptedPortSystem>();
  DeviceSession session{ports};
  AppState& state = session.state;
  MainWindow window{session};
};

// Seven ports, of which two may be listed. The other five each fail in their own way: no answer,
// an unsupported model, a refused open, a refused write and refused reads. None of them may end
// the scan for the ports after it.
TEST_F(PortScan, ListsOnlyTheSupportedSensorsThatAnswer) {
  auto ahrs = sensorOn("COM5", "ZIRN-Motion-T16");
  // This text waits in the input before the probe starts and must not be taken for the reply to
  // $GETID.
  ahrs->feed("$ORI,1.0,2.0,3.0\r\n$IMU,1,2,3,4,5,6,7,8,9,10\r\n");  // still streaming from before
  auto silent = ports->add("COM6");
  auto other = sensorOn("COM7", "ZIRN-Motion-T99");
  auto busy = sensorOn("COM8", "ZIRN-Motion-T16");
  busy->refuse_open = true;
  auto refuses_write = sensorOn("COM9", "ZIRN-Motion-T16");
  // Only the second command is refused, so this probe fails halfway, with the port already open.
  refuses_write->refuse_write_of = "$GETID\r\n";
  auto refuses_read = sensorOn("COM10", "ZIRN-Motion-T16");
  refuses_read->refuse_reads = true;
  auto imu = sensorOn("COM11", "ZIRN-Motion-T16-KX-M");

  ASSERT_TRUE(testing::scanAllPorts(window));

  EXPECT_EQ(state.scan.port_labels,
            (std::vector<std::string>{"ZIRN-Motion-T16 (COM5)", "ZIRN-Motion-T16-KX-M (COM11)"}));
  // Names and labels are parallel lists: the same index means the same sensor in both.
  EXPECT_EQ(state.scan.port_names, (std::vector<std::string>{"COM5", "COM11"}));
  EXPECT_EQ(state.scan.found_device_count, 2);
  EXPECT_EQ(state.scan.selected_port_label, "Choose COM Port");
  EXPECT_TRUE(state.scan.port_dropdown_enabled);

  QComboBox* combo = testing::portDropDown(window);
  // The state is already set when the scan ends, but the widget may follow a little later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  EXPECT_EQ(testing::entryLabels(combo), (QStringList{"ZIRN-Motion-T16 (COM5)", "ZIRN-Motion-T16-KX-M (COM11)"}));
  EXPECT_EQ(combo->placeholderText(), "Choose COM Port");
  // No entry is current, so the box shows its placeholder, and choosing even the first entry
  // counts as a change.
  EXPECT_EQ(combo->currentIndex(), -1);

  // The probe is the same whether or not a supported sensor answers: $STOP with a 100 ms read,
  // $GETID with a 200 ms read, one flush, and the port closed at the end.
  for (const auto& port : {ahrs, silent, other, imu}) {
    SCOPED_TRACE(port->name());
    EXPECT_EQ(port->writes(), (std::vector<std::string>{"$STOP\r\n", "$GETID\r\n"}));
    EXPECT_EQ(port->read_requests, (std::vector<std::pair<std::size_t, int>>{{600, 100}, {600, 200}}));
    ASSERT_TRUE(port->last_config);
    EXPECT_TRUE(port->last_config->scan_flow_control);
    EXPECT_EQ(port->last_config->baudrate, 921600);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->flushes, 1);
  }
  // A port that would not open gets neither a flush nor a command.
  EXPECT_TRUE(busy->writes().empty());
  EXPECT_EQ(busy->flushes, 0);
  for (const auto& port : {refuses_write, refuses_read}) {
    SCOPED_TRACE(port->name());
    EXPECT_FALSE(port->isOpen());
    // A probe that breaks off must still close its port, and just once, or the port would stay
    // taken.
    EXPECT_EQ(port->closes, 1);
  }
  EXPECT_EQ(state.scan.scan_reply_text, "");
}

TEST_F(PortScan, TheOpenListShowsItsEntriesInDarkText) {
  sensorOn("COM5", "ZIRN-Motion-T16");
  ASSERT_TRUE(testing::scanAllPorts(window));
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  combo->showPopup();
  // The popup must be visible before it is grabbed, or the picture might not hold the drawn
  // entries.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
  const QImage list = combo->view()->grab().toImage();
  // Lightness runs from 0 to 255. Each pixel below 100 adds one, so light text on a light list
  // would leave the count near zero.
  int dark = 0;
  for (int y = 0; y < list.height(); ++y)
    for (int x = 0; x < list.width(); ++x) dark += QColor(list.pixel(x, y)).lightness() < 100;
  EXPECT_GT(dark, 50);  // the glyphs of "ZIRN-Motion-T16 (COM5)"
  combo->hidePopup();
}

// An empty result has its own label and keeps the drop-down disabled, as there is nothing to
// choose.
TEST_F(PortScan, AMachineWithoutPortsFindsNothing) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  EXPECT_EQ(state.scan.selected_port_label, "--No Device Found--");
  EXPECT_FALSE(state.scan.port_dropdown_enabled);
}

TEST_F(PortScan, NoLeavesEverythingAsItWas) {
  auto ahrs = sensorOn("COM5", "ZIRN-Motion-T16");
  // Serves as a marker: a scan that goes ahead turns this colour white, so green at the end means
  // nothing was reset.
  state.connection.GO_color = colours::green;
  ASSERT_TRUE(testing::scanAllPorts(window, false));
  // Gives a scan that started in spite of the No time to open the port.
  QTest::qWait(100);
  EXPECT_EQ(ahrs->opens, 0);
  EXPECT_EQ(state.connection.GO_color, colours::green);
  EXPECT_EQ(state.scan.selected_port_label, "");
  EXPECT_EQ(testing::openDialog(window, "scan_progress_dialog"), nullptr);
}

TEST_F(PortScan, ChoosingTheFoundSensorConnectsAndDisablesTheDropDown) {
  sensorOn("COM5", "ZIRN-Motion-T16");
  ASSERT_TRUE(testing::scanAllPorts(window));
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (COM5)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kConnectedLine; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->isEnabled(); }));
  // The connected sensor is shown through the placeholder while the current index goes back to -1,
  // so the state's label rather than the box's selection decides what is displayed.
  EXPECT_EQ(combo->placeholderText(), "ZIRN-Motion-T16 (COM5)");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(state.identity.serial_number, "ZM160042");
}

TEST_F(PortScan, BeforeTheFirstScanTheBoxShowsAHintThatIsNoEntry) {
  QComboBox* combo = testing::portDropDown(window);
  EXPECT_EQ(combo->placeholderText(), "No sensor, press Scan");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->findText("No sensor, press Scan"), -1);
  EXPECT_FALSE(combo->isEnabled());
  // The hint exists only in the box; the state's label stays empty until a scan sets it.
  EXPECT_EQ(state.scan.selected_port_label, "");

  sensorOn("COM5", "ZIRN-Motion-T16");
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->placeholderText() == "Choose COM Port"; }));
}

// Wheel, arrows, paging and typing over the closed box, one after another.
void scrollAndKeyOverTheClosedBox(QComboBox* combo) {
  // 120 is one notch of a wheel, negative towards the user. Going both ways makes sure that at
  // least one step has an entry to move to, wherever the box starts.
  for (const int delta : {-120, 120, -120}) {
    const QPointF at = QRectF(combo->rect()).center();
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
  }
  // Z is the first letter of the listed models, so typing it would normally jump to an entry;
  // Return would then confirm it.
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                            Qt::Key_Z, Qt::Key_Return})
    QTest::keyClick(combo, key);
}

TEST_F(PortScan, ScrollingOrArrowsOverTheClosedBoxConnectNothing) {
  auto ahrs = sensorOn("COM5", "ZIRN-Motion-T16");
  // A second sensor gives the wheel and the arrows somewhere to go.
  auto imu = sensorOn("COM6", "ZIRN-Motion-T16-KX-M");
  ASSERT_TRUE(testing::scanAllPorts(window));
  QComboBox* combo = testing::portDropDown(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->isEnabled(); }));
  // The scan has already opened each port once, so only a change from this number would mean a
  // connection.
  const int opens = ahrs->opens + imu->opens;

  scrollAndKeyOverTheClosedBox(combo);
  QTest::qWait(100);
  EXPECT_EQ(ahrs->opens + imu->opens, opens);
  EXPECT_EQ(testing::countLines(state.console.all, testing::kConnectedLine), 0);
  EXPECT_TRUE(state.scan.port_dropdown_enabled);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_EQ(combo->placeholderText(), "Choose COM Port");
  EXPECT_FALSE(combo->view()->isVisible());

  // Enter on an entry of the opened list is a choice.
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
  // Row 1 is the second entry, the sensor on COM6. Making it current does not choose it; the
  // Return below does.
  combo->view()->setCurrentIndex(combo->model()->index(1, 0));
  QTest::keyClick(combo->view(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kConnectedLine; }));
  EXPECT_EQ(state.scan.selected_port_name, "COM6");
  // Once for the scan's probe and once for the connection.
  EXPECT_EQ(imu->opens, 2);
}

TEST_F(PortScan, ScanningWhileConnectedEndsTheConnectionFirst) {
  auto ahrs = sensorOn("COM5", "ZIRN-Motion-T16");
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (COM5)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.console.all.back() == testing::kConnectedLine; }));
  // Starts the stream so that the colours checked below really have to change back.
  QTest::mouseClick(testing::button(window, "GO_button"), Qt::LeftButton);
  state.samples.accX_data_list.append(0.5);
  const std::string last_before = state.console.all.back();

  ASSERT_TRUE(testing::scanAllPorts(window));
  // Exactly one new line: the connection was ended on purpose, so no lost-link line may appear
  // beside it.
  EXPECT_EQ(testing::linesAfter(state.console.all, last_before), std::vector<std::string>{testing::kEndedLine});
  EXPECT_EQ(state.connection.GO_color, colours::white);
  EXPECT_EQ(state.connection.STOP_color, colours::red);
  EXPECT_EQ(state.settings.odr_label, "Set ODR");
  EXPECT_EQ(state.settings.speed_type_label, "Set Speed");
  // Disposed by the first scan's probe, by ending the connection, and by
  // this scan's probe.
  EXPECT_EQ(ahrs->disposes, 3);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_EQ(state.scan.selected_port_name, "");
  // The link must forget its port too, since the scan opens that same port for its own probe.
  EXPECT_EQ(session.link.portName(), "");
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_EQ(state.identity.model, "--Device Not Connected--");
  EXPECT_EQ(state.samples.accX_data_list.size(), 1u);  // a scan leaves the graphs alone
  EXPECT_EQ(state.scan.selected_port_label, "Choose COM Port");
  // The closed link failing later is no loss.
  ahrs->dropLink();
  // Leaves time for the failure to be noticed and reported, if anything still listened to the
  // closed link.
  QTest::qWait(30);
  EXPECT_EQ(testing::countLines(state.console.all, testing::kLostLine), 0);
}

TEST_F(PortScan, AScanChosenWhileConnectingLetsTheConnectFinishFirst) {
  auto ahrs = sensorOn("COM5", "ZIRN-Motion-T16");
  ASSERT_TRUE(testing::scanAllPorts(window));
  const std::string last_before = state.console.all.back();
  // Set after the first scan, so that scan stays quick and the connect is slowed enough for the
  // second scan to arrive in the middle of it.
  ahrs->read_delay_ms = 60;  // each reply of the connect comes late
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (COM5)"));
  // The first open was the probe's, so the second one means that the connect is under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ahrs->opens == 2; }));

  ASSERT_TRUE(testing::scanAllPorts(window));
  // The order is the point: the connect completes, then the scan ends that connection. A scan
  // cutting in would leave out the connected line or bring the no-answer line.
  EXPECT_EQ(testing::linesAfter(state.console.all, last_before),
            (std::vector<std::string>{testing::kConnectedLine, testing::kEndedLine}));
  EXPECT_EQ(testing::countLines(state.console.all, testing::kNoAnswerLine), 0);
  EXPECT_FALSE(state.connection.sensor_connected);
  EXPECT_FALSE(session.link.isOpen());
  EXPECT_EQ(state.scan.found_device_count, 1);
}

TEST_F(PortScan, TheProgressDialogKeepsDrawingItsDotsWhileAPortIsRead) {
  auto slow = sensorOn("COM5", "ZIRN-Motion-T16");
  slow->read_delay_ms = 500;  // two reads, a second in all
  QTest::mouseClick(testing::button(window, "scan_all_ports_button"), Qt::LeftButton);
  QDialog* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = testing::openDialog(window, "scan_confirmation_dialog")); }));
  EXPECT_EQ(question->windowTitle(), "Scan All Ports");
  EXPECT_EQ(question->findChild<QLabel*>("scan_confirmation_message")->text(),
            "Scanning ports causes the connection to be lost with the connected device!\r\nDo you want to continue?");
  QTest::mouseClick(testing::button(*question, "scan_yes_button"), Qt::LeftButton);

  // A QPointer turns null if the dialog is deleted on closing, so the loop below can test it
  // safely instead of holding a dangling pointer.
  QPointer<QDialog> progress;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (progress = testing::openDialog(window, "scan_progress_dialog")); }));
  EXPECT_EQ(progress->windowTitle(), "Scan All Ports");
  auto* message = progress->findChild<QLabel*>("scan_progress_message");
  QStringList seen;
  // Watch the text only while the sensor's replies are being read.
  while (progress && progress->isVisible()) {
    if (slow->opens > 0 && slow->read_requests.size() < 2 && (seen.isEmpty() || seen.back() != message->text()))
      seen << message->text();
    // Runs the event loop; without it the dots could not advance and the dialog would never close.
    QTest::qWait(10);
  }
  // Three changes of text during the slow reads show that reading a port does not block the
  // interface.
  EXPECT_GE(seen.size(), 3) << seen.join(" | ").toStdString();
  for (const QString& text : seen) {
    EXPECT_TRUE(text.startsWith("All ports are scanning please wait.")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(".\r\nThis alert dialog will be closed when all the ports scanned."));
  }
  EXPECT_EQ(state.scan.found_device_count, 1);
}

// The counter picks the dots: 0 and 1 both give one, 2 gives two, 3 gives three and sends the
// counter back to 1, not 0. So the doubled single dot comes only on a start from 0.
TEST(ScanProgressDots, CountOneOneTwoThreeThenOneTwoThree) {
  int counter = 0;
  QStringList dots;
  for (int i = 0; i < 8; ++i) dots << ScanProgressDialog::nextDots(counter);
  EXPECT_EQ(dots, (QStringList{".", ".", "..", "...", ".", "..", "...", "."}));
  // From 2 the calls give two dots, then three, and leave the counter at 1.
  counter = 2;  // carried over from an earlier scan
  EXPECT_EQ(ScanProgressDialog::nextDots(counter), "..");
  EXPECT_EQ(ScanProgressDialog::nextDots(counter), "...");
  EXPECT_EQ(counter, 1);
}

TEST_F(PortScan, TheDotCounterCarriesOverToTheNextScan) {
  ASSERT_TRUE(testing::scanAllPorts(window));
  // The counter belongs to the top bar, so it outlives the progress dialog of each scan.
  const int after_first = window.topBar()->progress_dots;
  EXPECT_GT(after_first, 0);
  // nextDots advances the variable it is given, so a copy is used and the top bar's own counter
  // stays where the first scan left it.
  int expected = after_first;
  const QString first_dots = ScanProgressDialog::nextDots(expected);
  QTest::mouseClick(testing::button(window, "scan_all_ports_button"), Qt::LeftButton);
  QDialog* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = testing::openDialog(window, "scan_confirmation_dialog")); }));
  QTest::mouseClick(testing::button(*question, "scan_yes_button"), Qt::LeftButton);
  QPointer<QDialog> progress;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (progress = testing::openDialog(window, "scan_progress_dialog")); }));
  // Read as soon as the dialog appears, before a further step can change the dots.
  EXPECT_EQ(progress->findChild<QLabel*>("scan_progress_message")->text(),
            "All ports are scanning please wait" + first_dots +
                "\r\nThis alert dialog will be closed when all the ports scanned.");
  // Lets the scan end before the fixture is torn down; a deleted dialog counts as closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !progress || !progress->isVisible(); }, 10000));
}

}  // namespace
}  // namespace zirn
