// A long run of the whole application against the virtual sensor streaming
// at 1024 Hz in high speed, with every panel shown and CSV logging on:
// resident memory must stay flat, no sample may go missing and the log must
// hold one row per sample sent.
//
//   build/bench/zirn_streaming_soak [minutes]      (default 10)
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise. A
// line per minute shows the resident memory and the counts; the last lines
// give the verdict, and the exit status is 0 only when every check held.
#include "app/main_window.h"
#include "bench_application.h"
#include "connection/device_session.h"
#include "logging/csv_logger.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"
#include "top_bar_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kPort = "SIM1";
// Memory may settle during the first minute (lists and caches filling);
// after that it must stay within this band.
constexpr double kFlatBandMb = 5.0;

double residentMb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Rows after the header of a CSV file written with "\r\n" line ends.
long long csvRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  long long lines = 0;
  while (!file.atEnd()) {
    const QByteArray block = file.read(1 << 20);
    lines += block.count('\n');
  }
  return lines - 1;
}

bool fail(const char* step) {
  std::fprintf(stderr, "streaming_soak: %s failed\n", step);
  return false;
}

void showPanel(QWidget& window, const char* button, const bool& shown) {
  for (int i = 0; i < 2 && !shown; ++i) {
    QTest::mouseClick(zirn::testing::button(window, button), Qt::LeftButton);
    QTest::qWait(100);
  }
}

bool run(int minutes) {
  zirn::sim::SensorOptions sensor;
  sensor.rate_hz = 1024;
  sensor.high_speed = true;
  sensor.output_mask = 0b11;
  auto ports = std::make_shared<zirn::sim::SimulatedPortSystem>(std::vector<zirn::sim::SimulatedSensor>{{kPort, sensor}});
  zirn::DeviceSession session(ports);
  zirn::AppState& state = session.state;
  QTemporaryDir log_folder;
  if (!log_folder.isValid()) return fail("making the log folder");
  state.app.log_folder = log_folder.path().toStdString();

  long long received = 0;
  QObject::connect(&session.stream, &zirn::StreamReceiver::samplesDecoded,
                   [&received](const std::vector<zirn::Sample>& samples) { received += qsizetype(samples.size()); });

  zirn::MainWindow window(session);
  if (const char* failed = zirn::testing::showAndConnect(window, state, "ZIRN-Motion-T16 (SIM1)")) return fail(failed);
  showPanel(window, "show_attitude_graph_button", state.view.show_attitude_graph);
  showPanel(window, "show_inertial_graph_button", state.view.show_inertial_graph);
  showPanel(window, "three_D_view_button", state.view.show_three_d_view);
  if (!state.view.show_attitude_graph || !state.view.show_inertial_graph || !state.view.show_three_d_view)
    return fail("showing every panel");
  QTest::mouseClick(zirn::testing::button(window, "start_logging_button"), Qt::LeftButton);
  const QString log_file = window.findChild<zirn::CsvLogger*>() ? window.findChild<zirn::CsvLogger*>()->currentFilePath() : "";
  if (!QFile::exists(log_file)) return fail("starting the log");

  QTest::mouseClick(zirn::testing::button(window, "GO_button"), Qt::LeftButton);
  QElapsedTimer clock;
  clock.start();
  std::printf("minute  RSS MB   samples sent  samples received\n");
  std::vector<double> rss_after_first_minute;
  for (int minute = 1; minute <= minutes; ++minute) {
    runEventsFor(int(std::max<qint64>(0, minute * 60000LL - clock.elapsed())));
    const double rss = residentMb();
    rss_after_first_minute.push_back(rss);
    std::printf("%6d  %7.1f  %12lld  %16lld\n", minute, rss, ports->counters(kPort).samples_sent, received);
    std::fflush(stdout);
  }

  QTest::mouseClick(zirn::testing::button(window, "STOP_button"), Qt::LeftButton);
  // The last packets in flight arrive; then the count stands still.
  long long settled = -1;
  const bool stopped = QTest::qWaitFor([&] {
    QTest::qWait(500);
    const bool still = settled == received && !ports->streaming(kPort);
    settled = received;
    return still;
  }, 10000);
  if (!stopped) return fail("stopping the stream");
  QTest::mouseClick(zirn::testing::button(window, "end_logging_button"), Qt::LeftButton);

  const long long sent = ports->counters(kPort).samples_sent;
  const long long rows = csvRows(log_file);
  const auto [low, high] = std::minmax_element(rss_after_first_minute.begin(), rss_after_first_minute.end());
  const double spread = rss_after_first_minute.empty() ? 0.0 : *high - *low;
  const int lost_lines = zirn::testing::countLines(state.console.all, zirn::testing::kLostLine);
  std::printf("samples sent %lld, received %lld, CSV rows %lld\n", sent, received, rows);
  std::printf("RSS from minute 1 on: %.1f .. %.1f MB (spread %.1f MB, allowed %.1f)\n", *low, *high, spread,
              kFlatBandMb);
  const bool memory_flat = spread <= kFlatBandMb;
  const bool nothing_lost = received == sent && rows == sent && lost_lines == 0;
  std::printf("memory flat: %s; nothing lost: %s\n", memory_flat ? "yes" : "NO", nothing_lost ? "yes" : "NO");
  return memory_flat && nothing_lost;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  return run(minutes) ? 0 : 1;
}
