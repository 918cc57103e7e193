// The high-speed stream decoder. Any bytes: a sample needs at least a whole
// packet's bytes and the waiting bytes stay bounded. Intact packets with
// stray bytes between them, cut anywhere: every packet comes out as one
// sample, nothing more, and each stray run is reported at most once.
#include "fuzz_check.h"
#include "serial/stream_decoder.h"
#include "simulator/sensor_stream_format.h"

#include <string>

namespace {

// The smallest packet: one ORI or DV frame (16 bytes) and its two closing bytes.
constexpr std::size_t kSmallestPacket = 18;
// Above the longest text line the decoder waits for (256 bytes) and the
// largest packet (158).
constexpr std::size_t kMostWaiting = 512;

zirn::sim::Sample sampleFrom(FuzzedDataProvider& input) {
  auto value = [&input] { return input.ConsumeFloatingPointInRange<double>(-4000.0, 4000.0); };
  zirn::sim::Sample sample;
  sample.gyro = {value(), value(), value()};
  sample.mag = {value(), value(), value()};
  sample.acc = {value(), value(), value()};
  sample.temperature = value();
  sample.roll = value(), sample.pitch = value(), sample.yaw = value();
  for (int i = 0; i < 9; ++i) sample.rot(i / 3, i % 3) = value();
  sample.quat = Eigen::Quaterniond(value(), value(), value(), value());
  sample.dq = Eigen::Quaterniond(value(), value(), value(), value());
  sample.dv = {value(), value(), value()};
  return sample;
}

// Stray bytes that can neither start a frame (1 ... 6) nor a reply ("$").
std::string strayBytes(FuzzedDataProvider& input) {
  std::string bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(3, 12));
  for (char& b : bytes)
    if ((b >= 1 && b <= 6) || b == '$') b = char(0x7F);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool intact = input.ConsumeBool();
  zirn::StreamDecoder decoder;
  if (intact) {
    // A configuration with at least one type, as the sensor streams it.
    const int mask = 1 + input.ConsumeIntegralInRange<int>(0, 0x3E);
    const int packets = input.ConsumeIntegralInRange<int>(1, 12);
    // Stray bytes between packets (never before the first: the decoder
    // would not know where a stream begins).
    std::string stream;
    std::size_t stray_runs = 0;
    for (int i = 0; i < packets; ++i) {
      // Fewer than three could pass as a packet's two closing bytes alone.
      if (i > 0 && input.ConsumeBool())
        if (const std::string stray = strayBytes(input); stray.size() >= 3) {
          stream += stray;
          ++stray_runs;
        }
      stream += zirn::sim::binaryPacket(sampleFrom(input), mask);
    }
    std::size_t samples = 0, errors = 0;
    for (std::string_view chunk : zirn::fuzz::chunksOf(stream, input)) {
      zirn::DecodedBatch& batch = decoder.feed(zirn::StreamMode::binary, chunk, zirn::OutputTypeMask(mask));
      samples += batch.samples.size();
      errors += std::size_t(batch.error_runs);
      for (const zirn::Sample& sample : batch.samples) FUZZ_CHECK(sample.values.imu.has_value() == bool(mask & 1));
    }
    FUZZ_CHECK(samples == std::size_t(packets));
    // Trickling in byte by byte, stray bytes may pass as closing bytes alone,
    // unreported; never is damage reported that is not there.
    FUZZ_CHECK(errors <= stray_runs);
    FUZZ_CHECK(decoder.binary().waitingBytes() == 0);
    return 0;
  }
  const auto enabled = input.ConsumeIntegral<std::uint8_t>();
  const std::string bytes = input.ConsumeRandomLengthString(16384);
  std::size_t samples = 0;
  for (std::string_view chunk : zirn::fuzz::chunksOf(bytes, input)) {
    zirn::DecodedBatch& batch = decoder.feed(zirn::StreamMode::binary, chunk, enabled);
    samples += batch.samples.size();
    FUZZ_CHECK(batch.samples.size() <= batch.decoded.size());
    FUZZ_CHECK(decoder.binary().waitingBytes() <= kMostWaiting);
  }
  FUZZ_CHECK(samples * kSmallestPacket <= bytes.size());
  return 0;
}
