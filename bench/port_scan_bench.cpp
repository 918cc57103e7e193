// The scan and the connect sequence in real time against the in-process
// virtual sensors: how long each takes, and the longest the UI thread went
// without running its event loop meanwhile.
#include "serial/connect_sequence.h"
#include "serial/port_scan.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void ensureApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "zirn_benchmarks";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Ticks every millisecond and keeps the longest gap between two ticks.
class StallProbe {
 public:
  StallProbe() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ms_ = std::max(longest_ms_, clock_.restart());
    });
    timer_.start(1);
  }
  double longestMs() const { return double(longest_ms_); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ms_ = 0;
};

std::shared_ptr<zirn::sim::SimulatedPortSystem> threeSensors() {
  auto sensors = zirn::sim::SimulatedPortSystem::defaultSensors();
  zirn::sim::SensorOptions other;
  other.model_name = "ZIRN-Motion-T32";
  sensors.push_back({"SIM3", other});
  return std::make_shared<zirn::sim::SimulatedPortSystem>(sensors);
}

// Two supported sensors and one other model.
void BM_PortScanOfThreeSensors(benchmark::State& st) {
  ensureApplication();
  double stall = 0;
  for (auto _ : st) {
    zirn::AppState state;
    state.port_system = threeSensors();
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(zirn::port_scan(state));
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
    if (state.found_device_count != 2) st.SkipWithError("the scan did not find both sensors");
  }
  st.counters["longest_ui_stall_ms"] = stall;
}
BENCHMARK(BM_PortScanOfThreeSensors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConnectSequence(benchmark::State& st) {
  ensureApplication();
  double stall = 0;
  for (auto _ : st) {
    zirn::AppState state;
    state.port_system = threeSensors();
    state.selectableports = {"ZIRN-Motion-T16 (SIM1)"};
    state.selectableportsCOM = {"SIM1"};
    state.found_device_count = 1;
    state.port_dropdown_enabled = true;
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(zirn::connect_sequence(state, "SIM1"));
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
    if (state.Console_data_all.back() != "I > Sensor Connected.\r\n") st.SkipWithError("not connected");
  }
  st.counters["longest_ui_stall_ms"] = stall;
}
BENCHMARK(BM_ConnectSequence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
