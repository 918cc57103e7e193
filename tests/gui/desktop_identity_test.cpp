// The app icon on windows and dialogs, the desktop file's name, and the
// unattended drive used for screenshots.
#include "app/demo_streaming.h"
#include "app/desktop_identity.h"
#include "app/main_window.h"
#include "console_probe.h"
#include "simulator/simulated_port_system.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "workflow_clock.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zirn {
namespace {

// The window icon and the desktop file name belong to the whole application. The members save both
// while the fixture is built, before a test body can change them, and the destructor puts them
// back so that later tests in the same program start from the old values.
class DesktopIdentity : public ::testing::Test {
 protected:
  ~DesktopIdentity() override {
    QApplication::setWindowIcon(previous_icon_);
    QGuiApplication::setDesktopFileName(previous_name_);
  }

 private:
  QIcon previous_icon_ = QApplication::windowIcon();
  QString previous_name_ = QGuiApplication::desktopFileName();
};

TEST_F(DesktopIdentity, TheAppIconComesAtTheInstalledSizesAndIsDrawn) {
  const QIcon icon = appIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
  for (int size : {48, 128, 256}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;  // rounded corner
    // An opaque centre shows that something was drawn; an empty pixmap of the right size would
    // pass the size check.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
  }
}

TEST_F(DesktopIdentity, WindowsAndDialogsCarryTheAppIconAndTheDesktopFileIsNamed) {
  announceDesktopIdentity("com.zirn.DeviceManager");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "com.zirn.DeviceManager");
  // Copies of an icon share its cache key, so equal keys mean that the window and the dialog show
  // this very icon.
  const qint64 app_icon = QApplication::windowIcon().cacheKey();
  // Rules out a null icon, whose key of 0 would make the comparisons below pass with nothing set.
  EXPECT_EQ(QApplication::windowIcon().availableSizes().size(), 3);
  DeviceSession session;
  MainWindow window{session};
  QDialog dialog(&window);
  EXPECT_EQ(window.windowIcon().cacheKey(), app_icon);
  EXPECT_EQ(dialog.windowIcon().cacheKey(), app_icon);
}

// rfind with position 0 tests only the start of the line, so the same text further along does not
// count.
bool streaming(const AppState& state) {
  return std::any_of(state.console.all.begin(), state.console.all.end(),
                     [](const std::string& line) { return line.rfind("M > ", 0) == 0; });
}

TEST(DemoStreaming, ScansConnectsToTheFirstSensorAndStreams) {
  testing::FastWorkflowClock clock;
  DeviceSession session;
  AppState& state = session.state;
  session.link.setPortSystem(std::make_shared<sim::SimulatedPortSystem>());
  MainWindow window{session};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bool asked = false;
  // The drive calls this to learn whether the sensor is connected. It answers yes while the
  // console holds exactly one connected line, and asked records that the question came.
  startDemoStreaming(window, [&] {
    asked = true;
    return std::count(state.console.all.begin(), state.console.all.end(), testing::kConnectedLine) == 1;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return streaming(state); }, 20000));
  EXPECT_TRUE(asked);
  EXPECT_EQ(state.scan.selected_port_name, "SIM1");
  EXPECT_EQ(state.connection.GO_color, colours::green);
}

TEST(DemoStreaming, WithoutASensorItStopsAtTheScan) {
  testing::FastWorkflowClock clock;
  DeviceSession session;
  AppState& state = session.state;
  // The empty list is passed explicitly; without an argument the simulation offers sensors, as the
  // test above relies on.
  session.link.setPortSystem(std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{}));
  MainWindow window{session};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  bool asked = false;
  // The assignment also answers yes, so a drive that wrongly asked would be free to go on to
  // streaming.
  startDemoStreaming(window, [&] { return asked = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.scan.selected_port_label == "--No Device Found--"; }, 10000));
  // Time for a wrong further step to happen after the scan has ended.
  QTest::qWait(500);
  EXPECT_FALSE(asked);
  EXPECT_EQ(state.connection.GO_color, colours::white);
}

}  // namespace
}  // namespace zirn
