// CSV logging at the sensor's full rate: one iteration is one second of rows
// at 1024 Hz (start, 1024 samples, end), so the time per iteration is the
// share of one core the logger costs.
//   BM_CsvLoggerSecondAt1024Hz/ui    the UI thread alone (gathering rows)
//   BM_CsvLoggerSecondAt1024Hz/all   every thread (the writer too)
#include "bench_application.h"
#include "logging/csv_format.h"
#include "logging/csv_logger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRowsPerSecond = 1024;

zirn::LogSample sample(int i) {
  zirn::LogSample s;
  s.decodedAt = std::chrono::system_clock::now() + std::chrono::microseconds(i * 977);
  const double t = i * 0.001;
  s.roll = 12.3456 + t;
  s.pitch = -45.6789 - t;
  s.yaw = 179.9876 - t;
  s.gyroX = 0.1234 * i;
  s.gyroY = -0.0567 * i;
  s.gyroZ = 1.5;
  s.magX = 0.25 + t;
  s.magY = -0.33;
  s.magZ = 0.451234;
  s.accX = 0.01234;
  s.accY = -0.98765;
  s.accZ = 9.80665;
  s.temperature = 36.625;
  return s;
}

void BM_CsvLoggerSecondAt1024Hz(benchmark::State& state) {
  benchApplication();
  QTemporaryDir folder;
  std::vector<zirn::LogSample> samples;
  for (int i = 0; i < kRowsPerSecond; ++i) samples.push_back(sample(i));
  // Batches of about 100 ms of rows, as the batch timer makes them at this rate.
  zirn::CsvLogger logger(folder.path(), nullptr, zirn::LoggingTiming{std::chrono::milliseconds(100), 103});
  for (auto _ : state) {
    if (logger.start("$ID,ZIRN-Motion-T16,1.2,000123\r\n")) state.SkipWithError("start failed");
    for (const zirn::LogSample& s : samples) logger.appendSample(s);
    QCoreApplication::processEvents();
    logger.end();
  }
  state.SetItemsProcessed(state.iterations() * kRowsPerSecond);
}
BENCHMARK(BM_CsvLoggerSecondAt1024Hz)->Name("BM_CsvLoggerSecondAt1024Hz/ui")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvLoggerSecondAt1024Hz)
    ->Name("BM_CsvLoggerSecondAt1024Hz/all")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The rows' text alone: 1024 rows rendered.
void BM_CsvRowsForOneSecond(benchmark::State& state) {
  std::vector<zirn::LogSample> samples;
  for (int i = 0; i < kRowsPerSecond; ++i) samples.push_back(sample(i));
  std::string text;
  for (auto _ : state) {
    zirn::RowTimeText time_text;
    text.clear();
    for (const zirn::LogSample& s : samples) zirn::appendCsvRow(text, time_text, s);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_CsvRowsForOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
