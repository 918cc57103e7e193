// One tick of the graph area with every panel shown (attitude graph,
// measurement graphs, 3D view), every list full and new samples each tick:
// the update from AppState alone, and with the repaint that follows it.
#include "bench_application.h"
#include "state/app_state.h"
#include "visualization/graph_series.h"
#include "visualization/view_toggles.h"
#include "visualization/widgets/graph_area.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct StreamingArea {
  StreamingArea() {
    benchApplication();
    state.odr = 1024;
    state.graph_timer_min = state.graph_timer_min_imu = -0.25;
    zirn::applyModelViews(state, "ZIRN-Motion-T16");
    append(256);
    area = std::make_unique<zirn::GraphArea>(state, nullptr);
    area->resize(1920, 680);
    area->show();
    QApplication::processEvents();
  }

  // 1024 Hz gives about 51 samples per 50 ms tick.
  void append(int samples) {
    for (int i = 0; i < samples; ++i, ++k) {
      const double t = k / 1024.0;
      for (const zirn::MeasurementSeries& s : zirn::measurementSeries()) (state.*s.live).append(std::sin(t * 7));
      for (const zirn::AttitudeLine& l : zirn::attitudeLines()) (state.*l.live).append(90 * std::sin(t));
      state.roll = 90 * std::sin(t);  // the cube turns as well
      state.pitch = 30 * std::cos(t);
      state.yaw = 45 * std::sin(2 * t);
    }
  }

  zirn::AppState state;
  std::unique_ptr<zirn::GraphArea> area;
  long long k = 0;
};

// repaint 0: the update from AppState alone; 1: with the repaint of what changed.
void BM_GraphAreaTick(benchmark::State& bench) {
  const bool repaint = bench.range(0) != 0;
  StreamingArea s;
  for (auto _ : bench) {
    bench.PauseTiming();
    s.append(51);
    bench.ResumeTiming();
    s.area->tick();
    if (repaint) QApplication::processEvents();
  }
  QApplication::processEvents();
}
BENCHMARK(BM_GraphAreaTick)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GraphAreaTickWithoutNewData(benchmark::State& bench) {
  StreamingArea s;
  s.area->tick();
  QApplication::processEvents();
  for (auto _ : bench) {
    s.area->tick();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_GraphAreaTickWithoutNewData)->Unit(benchmark::kMillisecond);

}  // namespace
