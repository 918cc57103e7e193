/*
 * Shows the real main window on a default session and checks its size, proportions and the order
 * of its top bar, then checks the function that builds the log folder's path. The window tests
 * wait for exposure before measuring, because the layout has settled positions and heights only by
 * then. Widgets are looked up by object name, so renaming one fails these tests.
 */
#include "app/startup.h"
#include "app/main_window.h"
#include "connection/device_session.h"
#include "state/app_state.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(MainWindow, HasTitleMinimumSizeAndThe79To40Split) {
  DeviceSession session;
  MainWindow window(session);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(window.windowTitle(), "ZIRN Device Manager");
  EXPECT_EQ(window.minimumSize(), QSize(1920, 1080));
  // Asks for less than the minimum; Qt must hold the window at 1920 by 1080.
  window.resize(800, 600);
  QApplication::processEvents();
  EXPECT_GE(window.width(), 1920);
  EXPECT_GE(window.height(), 1080);

  auto* graphs = window.findChild<QWidget*>("Graphand3DViewContainer");
  auto* console = window.findChild<QWidget*>("console_panel");
  auto* bar = window.findChild<QWidget*>("app_bar");
  ASSERT_TRUE(graphs && console && bar);
  // 79 / 40 is 1.975; the tolerance leaves room for heights rounded to whole pixels.
  EXPECT_NEAR(double(graphs->height()) / console->height(), 79.0 / 40.0, 0.02);
  EXPECT_LT(bar->geometry().bottom(), graphs->geometry().top());
  EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(0x3F, 0x43, 0x49));
}

TEST(MainWindow, TopBarPlacesItsGroupsInOrder) {
  DeviceSession session;
  MainWindow window(session);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const char* order[] = {"scan_all_ports_button", "com_port_select_drop_down",
                         "graphs_and_3d_view_show_hide_container", "GO_and_STOP_container",
                         "Gyro_and_mag_calibration_container", "logging_container", "information_button",
                         "settings_button"};
  int last_x = -1;
  for (const char* name : order) {
    auto* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    // The groups can have different parents, so positions are compared in the window's
    // coordinates.
    const int x = w->mapTo(&window, QPoint(0, 0)).x();
    EXPECT_GE(x, last_x) << name;
    last_x = x;
  }
}

TEST(Startup, LogFolderEndsWithTheAppFolderWhateverTheSeparators) {
  EXPECT_EQ(logFolderFor("/home/ada/Documents"), "/home/ada/Documents/ZIRN Device Manager");
  EXPECT_EQ(logFolderFor("/home/ada/Documents/"), "/home/ada/Documents/ZIRN Device Manager");
  const std::string native = logFolderFor(QDir::toNativeSeparators("/tmp/docs"));
  EXPECT_EQ(native, "/tmp/docs/ZIRN Device Manager");
}

}  // namespace
}  // namespace zirn
