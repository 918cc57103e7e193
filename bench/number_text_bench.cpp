/*
 * Times number-to-text conversion and rounding to four decimals separately, one call per
 * iteration.
 */
#include "text/number_text.h"

#include <benchmark/benchmark.h>

static void BM_NumberText(benchmark::State& state) {
  double v = 0.123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zirn::numberText(v));
    // Moves to a new input each pass, so the average covers many different digit patterns.
    v += 1.1;
  }
}
BENCHMARK(BM_NumberText);

static void BM_RoundToDecimals(benchmark::State& state) {
  double v = 0.123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zirn::roundToDecimals(v, 4));
    v += 1.1;
  }
}
BENCHMARK(BM_RoundToDecimals);
