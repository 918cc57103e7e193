// Measures the CPU the whole application takes while the virtual sensor
// streams IMU + orientation into the real main window: Scan All Ports,
// choose SIM1, GO, then three windows of streaming, each reported with its
// per-thread CPU, followed by the median of the three and the memory held.
//
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/zirn_streaming_cpu [panels] [seconds] [speed] [log]
//
// panels: any of "a" (attitude graph), "m" (measurement graphs), "3" (3D
// view), or "none"; default "am3". seconds: the length of one window,
// default 20. speed: "high" (1024 Hz binary, the default) or "low" (51 Hz
// text lines). log: "log" writes every sample to a CSV log in a temporary
// folder while measuring, "nolog" (the default) does not. The virtual sensor runs in-process, but a real sensor costs
// the application nothing, so its threads are reported apart from the
// application's. ZIRN_BENCH_QWAIT=1 waits with QTest::qWait as older runs did
// (it wakes every 10 ms), to compare figures with those runs.
#include "app/main_window.h"
#include "bench_application.h"
#include "simulator/simulated_port_system.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// A "VmRSS:"-style line of /proc/self/status, in MB.
double statusMegabytes(const char* key) {
  QFile file("/proc/self/status");
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// ZIRN_PAINT_COUNT=1: which widgets repaint, and how often, while streaming.
struct PaintCounter : QObject {
  std::map<std::string, int> paints;
  std::map<std::string, double> pixels;  // painted, summed over the paints
  int passes = 0;                         // repaint passes of the window
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
      ++passes;
    if (event->type() == QEvent::Paint) {
      const std::string name = std::string(object->metaObject()->className()) + " " + object->objectName().toStdString();
      ++paints[name];
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels[name] += double(r.width()) * r.height();
    }
    return false;
  }
};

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

bool run(const std::string& panels, int seconds, bool low_speed, bool logging) {
  zirn::sim::SensorOptions sensor;
  sensor.rate_hz = low_speed ? 51 : 1024;
  sensor.high_speed = !low_speed;
  sensor.output_mask = 0b11;
  zirn::DeviceSession session(std::make_shared<zirn::sim::SimulatedPortSystem>(
      std::vector<zirn::sim::SimulatedSensor>{{"SIM1", sensor}}));
  zirn::AppState& state = session.state;
  QTemporaryDir log_root;
  state.app.log_folder = log_root.path().toStdString();
  zirn::MainWindow window(session);
  if (const char* failed = zirn::testing::showAndConnect(window, state, "ZIRN-Motion-T16 (SIM1)")) return fail(failed);
  if (logging) QTest::mouseClick(zirn::testing::button(window, "start_logging_button"), Qt::LeftButton);
  QTest::mouseClick(zirn::testing::button(window, "GO_button"), Qt::LeftButton);
  showPanel(window, "show_attitude_graph_button", state.view.show_attitude_graph, panels.find('a') != std::string::npos);
  showPanel(window, "show_inertial_graph_button", state.view.show_inertial_graph, panels.find('m') != std::string::npos);
  showPanel(window, "three_D_view_button", state.view.show_three_d_view, panels.find('3') != std::string::npos);
  if (!QTest::qWaitFor([&] { return state.console.all.back().rfind("M > ", 0) == 0; }, 5000))
    return fail("streaming");
  runEventsFor(2000);  // the lists fill and the first repaints are done

  constexpr int kRuns = 3;
  const double hz = double(sysconf(_SC_CLK_TCK));
  const auto percent = [&](long long ticks) { return 100.0 * double(ticks) / hz / seconds; };
  std::printf("odr %g, %s speed, %s, panels: attitude %d, measurement %d, 3D %d, %d runs of %d s\n",
              state.settings.odr, low_speed ? "low" : "high", logging ? "logging to CSV" : "not logging", state.view.show_attitude_graph, state.view.show_inertial_graph,
              state.view.show_three_d_view, kRuns, seconds);
  std::vector<double> whole, sensor_share, without;
  PaintCounter painted;
  if (qEnvironmentVariableIsSet("ZIRN_PAINT_COUNT")) qApp->installEventFilter(&painted);
  for (int r = 0; r < kRuns; ++r) {
    const auto before = threadTimes();
    const ThreadTime process_before = readStat("/proc/self/stat");
    if (qEnvironmentVariableIsSet("ZIRN_BENCH_QWAIT")) QTest::qWait(seconds * 1000);
    else runEventsFor(seconds * 1000);
    const auto after = threadTimes();
    const ThreadTime process_after = readStat("/proc/self/stat");

    std::printf("run %d\n", r + 1);
    long long sensor_ticks = 0;
    for (const auto& [tid, now] : after) {
      const auto was = before.find(tid);
      const long long ticks = now.ticks - (was == before.end() ? 0 : was->second.ticks);
      if (ticks == 0) continue;
      std::printf("  thread %-16s %6.1f %%\n", now.name.c_str(), percent(ticks));
      if (now.name == zirn::sim::kSensorThreadName) sensor_ticks += ticks;
    }
    const long long total = process_after.ticks - process_before.ticks;
    whole.push_back(percent(total));
    sensor_share.push_back(percent(sensor_ticks));
    without.push_back(percent(total - sensor_ticks));
    std::printf("  whole application %6.1f %%, virtual sensor %6.1f %%, without the sensor %6.1f %%\n", whole.back(),
                sensor_share.back(), without.back());
  }
  qApp->removeEventFilter(&painted);
  std::vector<std::pair<int, std::string>> by_count;
  for (const auto& [name, count] : painted.paints) by_count.emplace_back(count, name);
  std::sort(by_count.rbegin(), by_count.rend());
  if (painted.passes > 0) std::printf("  repaint passes %d (%.1f per second)\n", painted.passes, painted.passes / double(kRuns * seconds));
  for (std::size_t i = 0; i < by_count.size() && i < 25; ++i)
    std::printf("  paints %6d  %8.0f px each  %s\n", by_count[i].first,
                painted.pixels[by_count[i].second] / by_count[i].first, by_count[i].second.c_str());
  // ZIRN_SCREENSHOT=file.png: what the window showed at the end.
  if (const QString shot = qEnvironmentVariable("ZIRN_SCREENSHOT"); !shot.isEmpty()) window.grab().save(shot);
  std::printf("median of %d runs:\n", kRuns);
  std::printf("whole application   %6.1f %%\n", median(whole));
  std::printf("virtual sensor      %6.1f %%\n", median(sensor_share));
  std::printf("without the sensor  %6.1f %%\n", median(without));
  std::printf("resident memory     %6.1f MB (peak %.1f MB)\n", statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string panels = argc > 1 ? argv[1] : "am3";
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const bool low_speed = argc > 3 && std::string(argv[3]) == "low";
  const bool logging = argc > 4 && std::string(argv[4]) == "log";
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  return run(panels, seconds, low_speed, logging) ? 0 : 1;
}
