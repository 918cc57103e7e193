// The Check For Updates button with a sensor streaming: the stream stops
// without a console line, and the window keeps drawing meanwhile.
#include "app/update_hookup.h"
#include "app/main_window.h"
#include "simulator/simulated_port_system.h"
#include "connection/device_session.h"
#include "state/app_state.h"

#include "console_probe.h"
#include "top_bar_driver.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace zirn {
namespace {

TEST(UpdateButtonWithSensor, StopsTheStreamUnloggedWhileTheWindowKeepsDrawing) {
  auto system = std::make_shared<sim::SimulatedPortSystem>(std::vector<sim::SimulatedSensor>{{"SIM1", {}}});
  DeviceSession session;
  AppState& state = session.state;
  session.link.setPortSystem(system);
  MainWindow window{session};
  // No server: the check fails at once, so the port actions are what is timed.
  UpdateHookup updates(UpdateSettings{}, updatePortActionsFor(session.link), [](int) {});
  updates.attachTo(window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(testing::scanAllPorts(window));
  ASSERT_TRUE(testing::choosePort(window, "ZIRN-Motion-T16 (SIM1)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.Console_data_all.back() == testing::kConnectedLine; }, 5000));
  QAbstractButton* go = testing::button(window, "GO_button");
  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.accX_data_list.size() >= 5; }, 3000));
  ASSERT_TRUE(system->streaming("SIM1"));
  const auto sent_lines = state.Console_data_sent.appends();
  const auto commands = system->counters("SIM1").recent_commands.size();

  // The event loop's longest pause while the button's work runs.
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_gap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest_gap = std::max(longest_gap, clock.elapsed() - last_tick);
    last_tick = clock.elapsed();
  });
  clock.start();
  ticker.start(5);
  QTest::mouseClick(testing::button(window, "check_for_updates_button"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::openDialog(window, "update_no_internet_dialog"); }, 5000));
  ticker.stop();

  EXPECT_FALSE(system->streaming("SIM1"));
  const auto sent = system->counters("SIM1").recent_commands;
  ASSERT_GT(sent.size(), commands);
  EXPECT_EQ(sent.back(), "$STOP");
  EXPECT_EQ(state.Console_data_sent.appends(), sent_lines);
  EXPECT_EQ(testing::countLines(state.Console_data_all, "H > $STOP\r\n"), 0);
  // GO keeps its colour: only the stream was stopped.
  EXPECT_EQ(testing::iconColour(go), QColor::fromRgba(colours::green));
  // The read of up to a second runs off the UI thread. A loose bound, as
  // timing belongs to benchmarks: a blocked loop would show the whole read.
  EXPECT_LT(longest_gap, 400) << "longest pause of the event loop: " << longest_gap << " ms";
  std::printf("longest event loop pause during the button's port work: %lld ms\n", (long long)longest_gap);
}

}  // namespace
}  // namespace zirn
