// Decoder throughput, console lines and list appends included, against the
// serial link's 92,160 bytes per second (921600 baud, 10 bits a byte).

#include "serial/apply_decoded_batch.h"
#include "serial/stream_decoder.h"
#include "state/app_state.h"

#include "../tests/support/sensor_bytes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zirn::testing;

constexpr double kLinkBytesPerSecond = 92160;
constexpr int kSamples = 1024;

// One stream of kSamples samples, cut into chunks: one sample per chunk when
// cut is 0, else every `cut` bytes regardless of sample boundaries.
std::vector<std::string> chunked(const std::vector<std::string>& samples, std::size_t cut) {
  if (cut == 0) return samples;
  std::string all;
  for (const auto& s : samples) all += s;
  std::vector<std::string> chunks;
  for (std::size_t at = 0; at < all.size(); at += cut) chunks.push_back(all.substr(at, cut));
  return chunks;
}

std::vector<std::string> textSamples() {
  std::vector<std::string> samples;
  char line[256];
  for (int i = 0; i < kSamples; ++i) {
    const double t = i * 0.001;
    std::snprintf(line, sizeof line,
                  "$ORI,%.4f,%.4f,%.4f\r\n$IMU,%.4f,%.4f,%.4f,%.0f,%.0f,%.0f,%.3f,%.3f,%.3f,%.4f\r\n",
                  12.3456 + t, -45.6789 + t, 178.1234 - t, 0.0123 + t, -0.0456, 0.0789, 231.0 + i % 7, -112.0,
                  405.0, 0.012, -0.034 + t, 0.998, 27.3125);
    samples.emplace_back(line);
  }
  return samples;
}

std::vector<std::string> binarySamples() {
  std::vector<std::string> samples;
  for (int i = 0; i < kSamples; ++i) {
    const float t = static_cast<float>(i) * 0.001f;
    samples.push_back(packet({frame(IMU, {0.0123f + t, -0.0456f, 0.0789f, 231.4f + t, -112.6f, 405.5f, 0.0125f,
                                          -0.034f + t, 0.998f, 27.3125f}),
                              frame(ORI, {0.2154f + t, -0.797f, 3.1f - t})}));
  }
  return samples;
}

// Each chunk decoded and its batch applied, as the stream receiver does.
void run(benchmark::State& bench, const std::vector<std::string>& chunks, zirn::StreamMode mode) {
  zirn::AppState state;
  zirn::StreamDecoder decoder;
  std::size_t samples = 0;
  for (auto _ : bench)
    for (const auto& chunk : chunks) {
      zirn::DecodedBatch& batch = decoder.feed(mode, chunk, 0b11);
      samples += batch.samples.size();
      zirn::applyDecodedBatch(state, batch);
    }
  benchmark::DoNotOptimize(samples);
  std::size_t bytes = 0;
  for (const auto& chunk : chunks) bytes += chunk.size();
  const double total = static_cast<double>(bytes) * static_cast<double>(bench.iterations());
  bench.SetBytesProcessed(static_cast<int64_t>(total));
  bench.counters["link_multiple"] = benchmark::Counter(total / kLinkBytesPerSecond, benchmark::Counter::kIsRate);
}

void BM_TextFrameDecoder(benchmark::State& bench) {
  static const auto samples = textSamples();
  run(bench, chunked(samples, static_cast<std::size_t>(bench.range(0))), zirn::StreamMode::text);
}
// 0: one sample (an ORI and an IMU line) per chunk; 61: chunks cut mid-line.
BENCHMARK(BM_TextFrameDecoder)->Arg(0)->Arg(61)->Arg(4096);

void BM_BinaryFrameDecoder(benchmark::State& bench) {
  static const auto samples = binarySamples();
  run(bench, chunked(samples, static_cast<std::size_t>(bench.range(0))), zirn::StreamMode::binary);
}
// 0: one 62-byte packet per chunk; 61: chunks cut mid-packet.
BENCHMARK(BM_BinaryFrameDecoder)->Arg(0)->Arg(61)->Arg(4096);

}  // namespace
