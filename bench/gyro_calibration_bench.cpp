// The gyroscope calibration's check in real time against an in-process
// virtual sensor that was streaming: how long it takes, and the longest the
// UI thread went without running its event loop meanwhile (target: under
// 50 ms). With the reply withheld the check reads for its whole 5 s.
#include "bench_application.h"
#include "calibration/gyro_calibration_workflow.h"
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "simulator/simulated_port_system.h"
#include "state/app_state.h"
#include "ui_stall_probe.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

std::shared_ptr<zirn::sim::SimulatedPortSystem> stillSensor(bool withhold_reply) {
  zirn::sim::SensorOptions options;
  options.still = true;
  if (withhold_reply) options.faults.reply_faults["$GETCALINFO"] = zirn::sim::ReplyFault::Withhold;
  return std::make_shared<zirn::sim::SimulatedPortSystem>(std::vector<zirn::sim::SimulatedSensor>{{"SIM1", options}});
}

void timeGyroscopeCheck(benchmark::State& st, bool withhold_reply) {
  benchApplication();
  double stall = 0;
  for (auto _ : st) {
    zirn::DeviceSession session(stillSensor(withhold_reply));
    QCoro::waitFor(zirn::connectToSensor(session, "SIM1"));
    zirn::startStreaming(session);
    QElapsedTimer streaming;
    streaming.start();
    while (streaming.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    zirn::startGyroCalibration(session);
    StallProbe probe;
    QElapsedTimer elapsed;
    elapsed.start();
    const zirn::GyroCheckOutcome outcome = QCoro::waitFor(zirn::checkGyroCalibration(session));
    st.SetIterationTime(elapsed.nsecsElapsed() / 1e9);
    stall = std::max(stall, probe.longestMs());
    const auto expected = withhold_reply ? zirn::GyroCheckOutcome::notCalibrated : zirn::GyroCheckOutcome::calibrated;
    if (outcome != expected) st.SkipWithError("the check did not end as expected");
  }
  st.counters["longest_ui_stall_ms"] = stall;
}

void BM_GyroscopeCheckConfirmed(benchmark::State& st) { timeGyroscopeCheck(st, false); }
BENCHMARK(BM_GyroscopeCheckConfirmed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GyroscopeCheckWithoutReply(benchmark::State& st) { timeGyroscopeCheck(st, true); }
BENCHMARK(BM_GyroscopeCheckWithoutReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
