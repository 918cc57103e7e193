// Measures the CPU the whole application takes while the virtual sensor
// streams at 1024 Hz (high speed, IMU + orientation) into the real main
// window: Scan All Ports, choose SIM1, GO, then 20 s of streaming.
//
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/zirn_streaming_cpu [panels] [seconds]
//
// panels: any of "a" (attitude graph), "m" (measurement graphs), "3" (3D
// view), or "none"; default "am3". The virtual sensor runs in-process, but
// a real sensor costs the application nothing, so its threads are reported
// apart from the application's.
#include "app/main_window.h"
#include "simulator/simulated_port_system.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct ThreadTime {
  std::string name;
  long long ticks = 0;  // user + system, in clock ticks
};

// utime + stime and the name from a /proc stat line.
ThreadTime readStat(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray line = file.readAll();
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  // After the name: state is field 0, utime 11, stime 12.
  return {line.mid(open + 1, close - open - 1).toStdString(), fields.value(11).toLongLong() + fields.value(12).toLongLong()};
}

std::map<int, ThreadTime> threadTimes() {
  std::map<int, ThreadTime> times;
  for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    times[tid.toInt()] = readStat("/proc/self/task/" + tid + "/stat");
  return times;
}

bool fail(const char* step) {
  std::fprintf(stderr, "streaming_cpu: %s failed\n", step);
  return false;
}

// Presses a view button until its panel is in the wanted state.
void showPanel(QWidget& window, const char* button, const bool& shown, bool wanted) {
  for (int i = 0; i < 2 && shown != wanted; ++i) {
    QTest::mouseClick(zirn::testing::button(window, button), Qt::LeftButton);
    QTest::qWait(100);
  }
}

bool run(const std::string& panels, int seconds) {
  zirn::sim::SensorOptions sensor;
  sensor.rate_hz = 1024;
  sensor.high_speed = true;
  sensor.output_mask = 0b11;
  zirn::DeviceSession session(std::make_shared<zirn::sim::SimulatedPortSystem>(
      std::vector<zirn::sim::SimulatedSensor>{{"SIM1", sensor}}));
  zirn::AppState& state = session.state;
  zirn::MainWindow window(session);
  window.resize(1920, 1080);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return fail("showing the window");
  if (!zirn::testing::scanAllPorts(window)) return fail("the scan");
  if (!zirn::testing::choosePort(window, "ZIRN-Motion-T16 (SIM1)")) return fail("choosing SIM1");
  if (!QTest::qWaitFor([&] { return state.Console_data_all.back() == zirn::testing::kConnectedLine; }, 10000))
    return fail("connecting");
  QTest::mouseClick(zirn::testing::button(window, "GO_button"), Qt::LeftButton);
  showPanel(window, "show_attitude_graph_button", state.show_attitude_graph, panels.find('a') != std::string::npos);
  showPanel(window, "show_inertial_graph_button", state.show_inertial_graph, panels.find('m') != std::string::npos);
  showPanel(window, "three_D_view_button", state.show_three_d_view, panels.find('3') != std::string::npos);
  if (!QTest::qWaitFor([&] { return state.Console_data_all.back().rfind("M > ", 0) == 0; }, 5000))
    return fail("streaming");
  QTest::qWait(2000);  // the lists fill and the first repaints are done

  const auto before = threadTimes();
  const ThreadTime process_before = readStat("/proc/self/stat");
  QTest::qWait(seconds * 1000);
  const auto after = threadTimes();
  const ThreadTime process_after = readStat("/proc/self/stat");

  const double hz = double(sysconf(_SC_CLK_TCK));
  const auto percent = [&](long long ticks) { return 100.0 * double(ticks) / hz / seconds; };
  long long sensor_ticks = 0;
  std::printf("odr %g, panels: attitude %d, measurement %d, 3D %d, %d s\n", state.odr, state.show_attitude_graph,
              state.show_inertial_graph, state.show_three_d_view, seconds);
  for (const auto& [tid, now] : after) {
    const auto was = before.find(tid);
    const long long ticks = now.ticks - (was == before.end() ? 0 : was->second.ticks);
    if (ticks == 0) continue;
    std::printf("  thread %-16s %6.1f %%\n", now.name.c_str(), percent(ticks));
    if (now.name == zirn::sim::kSensorThreadName) sensor_ticks += ticks;
  }
  const long long total = process_after.ticks - process_before.ticks;
  // ZIRN_SCREENSHOT=file.png: what the window showed at the end.
  if (const QString shot = qEnvironmentVariable("ZIRN_SCREENSHOT"); !shot.isEmpty()) window.grab().save(shot);
  std::printf("whole application   %6.1f %%\n", percent(total));
  std::printf("virtual sensor      %6.1f %%\n", percent(sensor_ticks));
  std::printf("without the sensor  %6.1f %%\n", percent(total - sensor_ticks));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string panels = argc > 1 ? argv[1] : "am3";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  return run(panels, seconds) ? 0 : 1;
}
