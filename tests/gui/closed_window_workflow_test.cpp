// A window closed while one of its workflows waits on it (a question, a
// message, the update alert's delay): the workflow ends there and then, its
// frames are freed, and nothing is written to the sensor afterwards.
#include "app/main_window.h"
#include "app/update_hookup.h"
#include "connection/device_session.h"
#include "scripted_port.h"
#include "simulator/simulated_port_system.h"
#include "state/workflow_wait.h"
#include "top_bar_driver.h"
#include "workflow_clock.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zirn {
namespace {

using testing::button;
using testing::openDialog;

struct ClosedWindowCase {
  const char* name;
  const char* press;   // the button that starts the workflow; none: the alert's delay runs
  const char* dialog;  // the dialog open when the window is closed
  const char* answer;  // pressed just before the close, so its reply is still queued
};

class ClosedWindow : public ::testing::TestWithParam<ClosedWindowCase> {
 protected:
  testing::FastWorkflowClock clock{0.5};
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  std::shared_ptr<testing::ScriptedPort> sensor = ports->add("COM5");
  DeviceSession session{ports};
  // No server: every check fails at once with the "No Internet" message.
  UpdateHookup hookup{UpdateSettings{}, UpdatePortActions{}, [](int) {}};
};

TEST_P(ClosedWindow, TheWaitingWorkflowEndsWithItsWindow) {
  const ClosedWindowCase& row = GetParam();
  const int waits_before = suspendedWorkflowWaits();
  auto window = std::make_unique<MainWindow>(session);
  hookup.attachTo(*window);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  if (row.press) {
    QTest::mouseClick(button(*window, row.press), Qt::LeftButton);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog(*window, row.dialog)) != nullptr; }, 5000));
    if (row.answer) QTest::mouseClick(button(*dialog, row.answer), Qt::LeftButton);
  }
  EXPECT_GT(suspendedWorkflowWaits(), waits_before);

  window.reset();

  // Ended by the close alone: no event loop has run since.
  EXPECT_EQ(suspendedWorkflowWaits(), waits_before);
  QTest::qWait(50);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_NE(widget->objectName(), QString(row.dialog ? row.dialog : "update_alert_dialog"));
  EXPECT_EQ(sensor->writes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    EachWait, ClosedWindow,
    ::testing::Values(
        ClosedWindowCase{"FactoryResetQuestion", "factory_reset_button", "factory_reset_dialog", nullptr},
        ClosedWindowCase{"FactoryResetAnsweredYes", "factory_reset_button", "factory_reset_dialog",
                         "factory_reset_yes_button"},
        ClosedWindowCase{"UpdateNoInternetMessage", "check_for_updates_button", "update_no_internet_dialog", nullptr},
        ClosedWindowCase{"UpdateMessageAnsweredOk", "check_for_updates_button", "update_no_internet_dialog",
                         "update_ok_button"},
        ClosedWindowCase{"UpdateAlertDelay", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

QCoro::Task<> takeTurn(SensorLink& link, bool& taken) {
  LinkSection section = co_await link.exclusive();
  taken = true;
}

// The magnetic calibration's run holds the port past its dialogs: a window
// closed while samples are collected cancels it, and the run still ends
// its way, "$STOP" to the sensor and the port given back, touching nothing
// of the window.
TEST(ClosedWindowDuringMagneticCollection, TheRunStopsTheSensorAndEnds) {
  testing::FastWorkflowClock clock{0.5};
  auto ports = std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{{"SIM1", {}}});
  DeviceSession session{ports};
  auto window = std::make_unique<MainWindow>(session);
  ASSERT_EQ(testing::showAndConnect(*window, session.state, "ZIRN-Motion-T16 (SIM1)"), nullptr);
  QTest::mouseClick(button(*window, "magnetic_calibration_button"), Qt::LeftButton);
  QDialog* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openDialog(*window, "magnetic_calibration_dialog")); }, 5000));
  QTest::mouseClick(button(*question, "magnetic_calibration_yes_button"), Qt::LeftButton);
  // Collecting: the sensor streams to the run.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return openDialog(*window, "magnetic_calibration_progress_dialog") && ports->streaming("SIM1"); }, 10000));
  QTest::qWait(300);

  window.reset();

  EXPECT_TRUE(QTest::qWaitFor([&] { return !ports->streaming("SIM1"); }, 5000));
  EXPECT_EQ(ports->counters("SIM1").recent_commands.back(), "$STOP");
  // The port is free again: an exchange of the session's gets its turn.
  bool free = false;
  takeTurn(session.link, free);
  EXPECT_TRUE(QTest::qWaitFor([&] { return free; }, 5000));
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(widget->objectName().startsWith("magnetic_calibration")) << widget->objectName().toStdString();
}

}  // namespace
}  // namespace zirn
