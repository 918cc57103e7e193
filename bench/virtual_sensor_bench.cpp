// How much of a core the virtual sensor takes to stream one second at the
// highest rate with every output type (it must stay far below real time).
#include "simulator/virtual_sensor.h"

#include <benchmark/benchmark.h>

static void BM_VirtualSensorOneSecondAt1024Hz(benchmark::State& state) {
  const bool high_speed = state.range(0) != 0;
  zirn::sim::VirtualSensor sensor;
  sensor.receive(std::string("$SETODR,1,1\r\n$SETOUTCONF,") + (high_speed ? "1" : "0") + ",63\r\n$GO\r\n");
  double t = 0.0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    t += 1.0;
    sensor.advanceTo(t);
    bytes += sensor.takeOutput().size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetLabel(high_speed ? "binary, 158-byte packets" : "text lines");
}
BENCHMARK(BM_VirtualSensorOneSecondAt1024Hz)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
