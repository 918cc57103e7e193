// The scan and the connect sequence in real time against the in-process
// virtual sensors: how long each takes, and the longest the UI thread went
// without running its event loop meanwhile.
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "connection/port_scan.h"
#include "connection/streaming_control.h"
#include "app/update_hookup.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"
#include "ui_stall_probe.h"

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

std::shared_ptr<zirn::sim::SimulatedPortSystem> threeSensors() {
  auto sensors = zirn::sim::SimulatedPortSystem::defaultSensors();
  zirn::sim::SensorOptions other;
  other.model_name = "ZIRN-Motion-T32";
  sensors.push_back({"SIM3", other});
  return std::make_shared<zirn::sim::SimulatedPortSystem>(sensors);
}

// Runs the workflow `prepare` sets up, once per iteration, on a fresh state;
// `done` tells whether it ended as it should.
template <typename Prepare, typename Run, typename Done>
void timeWorkflow(benchmark::State& st, Prepare prepare, Run run, Done done) {
  ensureApplication();
  double stall = 0;
  for (auto _ : st) {
    zirn::DeviceSession session(threeSensors());
    zirn::AppState& state = session.state;
    prepare(state);
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(run(session));
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
    if (!done(state)) st.SkipWithError("the workflow did not end as expected");
  }
  st.counters["longest_ui_stall_ms"] = stall;
}

// Two supported sensors and one other model.
void BM_PortScanOfThreeSensors(benchmark::State& st) {
  timeWorkflow(
      st, [](zirn::AppState&) {}, [](zirn::DeviceSession& session) { return zirn::scanPorts(session); },
      [](const zirn::AppState& state) { return state.scan.found_device_count == 2; });
}
BENCHMARK(BM_PortScanOfThreeSensors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConnectSequence(benchmark::State& st) {
  timeWorkflow(
      st,
      [](zirn::AppState& state) {
        state.scan.port_labels = {"ZIRN-Motion-T16 (SIM1)"};
        state.scan.port_names = {"SIM1"};
        state.scan.found_device_count = 1;
        state.scan.port_dropdown_enabled = true;
      },
      [](zirn::DeviceSession& session) { return zirn::connectToSensor(session, "SIM1"); },
      [](const zirn::AppState& state) { return state.console.all.back() == "I > Sensor Connected.\r\n"; });
}
BENCHMARK(BM_ConnectSequence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The Check For Updates button's port work with the sensor streaming: the
// unlogged "$STOP" and the read that drops what the stream still sends.
void BM_UpdateButtonStopsTheStream(benchmark::State& st) {
  ensureApplication();
  double stall = 0;
  for (auto _ : st) {
    zirn::DeviceSession session(threeSensors());
    QCoro::waitFor(zirn::connectToSensor(session, "SIM1"));
    zirn::startStreaming(session);
    QElapsedTimer streaming;
    streaming.start();
    while (streaming.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const zirn::UpdatePortActions actions = zirn::updatePortActionsFor(session.link);
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    QCoro::waitFor(actions.stopStreamSilently());
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
  }
  st.counters["longest_ui_stall_ms"] = stall;
}
BENCHMARK(BM_UpdateButtonStopsTheStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
