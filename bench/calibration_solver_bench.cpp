#include "calibration/calibration_solver.h"
#include "simulated_calibration_samples.h"

#include <benchmark/benchmark.h>

// A full collection's worth of samples through all three stages and packing.
static void BM_SolveCalibration500(benchmark::State& state) {
  const zirn::CalibrationSamples samples = zirn::testing::simulatedSensorSamples(500);
  for (auto _ : state) {
    auto solution = zirn::solveCalibration(samples.lists());
    if (!solution) state.SkipWithError(solution.error().c_str());
    benchmark::DoNotOptimize(solution);
  }
}
BENCHMARK(BM_SolveCalibration500)->Unit(benchmark::kMillisecond);
