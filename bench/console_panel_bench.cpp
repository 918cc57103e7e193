// One console panel refresh, the work done every 50 ms. Runs offscreen.
#include "bench_application.h"
#include "state/console_log.h"
#include "console/typed_command.h"
#include "console/widgets/console_panel.h"
#include "connection/device_session.h"
#include "state/app_state.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct ShownPanel {
  ShownPanel() {
    for (int i = 0; i < 60; ++i) zirn::logReceived(state.console, "$IMU,0.0123,-0.9981,0.0456,0.0012,-0.0034\r\n");
    panel.resize(1900, 340);
    panel.show();
    QApplication::processEvents();
  }
  QApplication& app = benchApplication();  // before any widget
  zirn::DeviceSession session;
  zirn::AppState& state = session.state;
  zirn::ConsolePanel panel{session};
};

void BM_ConsoleRefreshNothingChanged(benchmark::State& s) {
  ShownPanel p;
  for (auto _ : s) p.panel.refresh();
}
BENCHMARK(BM_ConsoleRefreshNothingChanged);

// A full log: every row moves up by one line, and all 16 values change.
void BM_ConsoleRefreshNewLineAndValues(benchmark::State& s) {
  ShownPanel p;
  double v = 0.1;
  for (auto _ : s) {
    zirn::logReceived(p.state.console, "$IMU,0.0123,-0.9981,0.0456,0.0012,-0.0034\r\n");
    for (double* field : {&p.state.samples.acc_x, &p.state.samples.acc_y, &p.state.samples.acc_z, &p.state.samples.gyro_x, &p.state.samples.gyro_y,
                          &p.state.samples.gyro_z, &p.state.samples.mag_x, &p.state.samples.mag_y, &p.state.samples.mag_z, &p.state.samples.dv_x,
                          &p.state.samples.dv_y, &p.state.samples.dv_z, &p.state.samples.dq_w, &p.state.samples.dq_x, &p.state.samples.dq_y, &p.state.samples.dq_z})
      *field = v;
    v += 0.001;
    p.panel.refresh();
  }
}
BENCHMARK(BM_ConsoleRefreshNewLineAndValues);

// One 50 ms tick at 51 Hz in low speed: two or three text samples of two
// outputs (a row of two lines each) and nine new values, then the repaint.
void BM_ConsoleTickAtLowSpeed(benchmark::State& s) {
  ShownPanel p;
  const std::string sample =
      "$IMU,0.101165,-0.102175,0.821959,524.65,-24.23,361.27,-0.91804,-0.30887,23.17\r\n$ORI,50.9253,-65.4207,85.6389\r\n";
  double v = 0.1;
  int tick = 0;
  for (auto _ : s) {
    for (int i = 0; i < 2 + tick++ % 2; ++i) zirn::logReceived(p.state.console, sample);
    for (double* field : {&p.state.samples.acc_x, &p.state.samples.acc_y, &p.state.samples.acc_z, &p.state.samples.gyro_x,
                          &p.state.samples.gyro_y, &p.state.samples.gyro_z, &p.state.samples.mag_x, &p.state.samples.mag_y,
                          &p.state.samples.mag_z})
      *field = v;
    // As the sensor writes them: six decimals at most.
    v = std::round((v + 0.001013) * 1e6) / 1e6;
    p.panel.refresh();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ConsoleTickAtLowSpeed)->Unit(benchmark::kMicrosecond);

std::string byteListLine(std::int64_t bytes) {
  std::string line = "[";
  for (std::int64_t i = 0; i < bytes; ++i) line += std::to_string((i * 37) % 256) + (i + 1 < bytes ? ", " : "]\r\n");
  return line;
}

// One 50 ms tick at 1024 Hz in high speed: `lines` new "M > [..]" lines of
// `bytes` bytes each, then the repaint. 5 × 620: chunks of about 10 ms; 51 ×
// 62: one chunk per packet.
// Without `repaint` only the logging and the hand-over of the rows to the view.
void consoleTick(benchmark::State& s, bool repaint) {
  const int lines = int(s.range(0));
  const std::string line = byteListLine(s.range(1));
  ShownPanel p;
  for (auto _ : s) {
    for (int i = 0; i < lines; ++i) zirn::logReceived(p.state.console, line);
    p.panel.refresh();
    if (repaint) QApplication::processEvents();
  }
}

void BM_ConsoleTickAtFullRate(benchmark::State& s) { consoleTick(s, true); }
BENCHMARK(BM_ConsoleTickAtFullRate)->ArgNames({"lines", "bytes"})->Args({5, 620})->Args({51, 62})->Unit(benchmark::kMillisecond);

void BM_ConsoleRowsAtFullRate(benchmark::State& s) { consoleTick(s, false); }
BENCHMARK(BM_ConsoleRowsAtFullRate)->ArgNames({"lines", "bytes"})->Args({5, 620})->Args({51, 62})->Unit(benchmark::kMicrosecond);

void BM_LogReceivedLongLine(benchmark::State& s) {
  zirn::AppState state;
  const std::string line = byteListLine(620);
  for (auto _ : s) zirn::logReceived(state.console, line);
}
BENCHMARK(BM_LogReceivedLongLine);

void BM_InterpretTypedCommand(benchmark::State& s) {
  zirn::AppState state;
  state.settings.stream_mode = zirn::StreamMode::text;
  for (auto _ : s) benchmark::DoNotOptimize(zirn::interpretTypedCommand("$SETODR,64,64", state.settings, true));
}
BENCHMARK(BM_InterpretTypedCommand);

}  // namespace
