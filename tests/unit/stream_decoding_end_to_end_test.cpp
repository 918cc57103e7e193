// The virtual sensor's stream, cut at random chunk boundaries, through the
// stream decoder: every sample sent must come out decoded.

#include "decoded_stream.h"
#include "serial/stream_receiver.h"
#include "simulator/virtual_sensor.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zirn {
namespace {

constexpr double kSeconds = 10.0;

struct EndToEndCase {
  std::string name;
  sim::SensorKind kind;
  bool high_speed;
  double rate_hz;
  int output_mask;  // bit 0 IMU … bit 5 DV
};

void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }

class StreamDecodingEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(StreamDecodingEndToEnd, EverySampleSentIsDecodedWithoutAnError) {
  const EndToEndCase& c = GetParam();
  sim::SensorOptions options;
  options.kind = c.kind;
  options.high_speed = c.high_speed;
  options.rate_hz = c.rate_hz;
  options.output_mask = c.output_mask;
  options.streaming = true;
  options.faults.cut_probability = 0.5;
  options.seed = 2024;
  sim::VirtualSensor sensor(options);

  AppState state;
  state.stream_mode = c.high_speed ? StreamMode::binary : StreamMode::text;
  for (std::size_t k = 0; k < state.selected_output_data_types.size(); ++k)
    state.selected_output_data_types[k] = (c.output_mask >> k) & 1;
  StreamReceiver receiver(state);
  long long decoded = 0;
  QObject::connect(&receiver, &StreamReceiver::samplesDecoded,
                   [&](const std::vector<Sample>& samples) { decoded += static_cast<long long>(samples.size()); });

  long long chunks_ending_mid_sample = 0;
  auto deliver = [&] {
    const std::string out = sensor.takeOutput();
    if (out.empty()) return;
    receiver.receive(QByteArray(out.data(), static_cast<qsizetype>(out.size())));
    const StreamDecoder& decoder = receiver.decoder();
    chunks_ending_mid_sample += decoder.binary().waitingBytes() > 0 || !decoder.text().unfinishedLine().empty();
  };
  while (sensor.nextEventTime() <= kSeconds) {
    sensor.advanceTo(sensor.nextEventTime());
    deliver();
  }
  // $STOP ends the stream without a reply; what is still on its way (cut
  // bursts hold back the ones behind them) arrives.
  sensor.receive("$STOP\r\n");
  while (std::isfinite(sensor.nextEventTime())) {
    sensor.advanceTo(sensor.nextEventTime());
    deliver();
  }

  const long long sent = sensor.counters().samples_sent;
  EXPECT_GE(sent, static_cast<long long>(kSeconds * 1024 / std::round(1024 / c.rate_hz)) - 1);
  EXPECT_EQ(decoded, sent);
  EXPECT_EQ(testing::corruptionLines(state), 0);
  EXPECT_EQ(state.Console_data_error.size(), 1u);  // only the start-up blank: no "E > " line at all
  EXPECT_GT(chunks_ending_mid_sample, sent / 10) << "the stream was hardly cut";
  // The graph lists hold the latest samples, one value per sample.
  EXPECT_EQ(state.accX_data_list.size(), RollingList::kCapacity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamDecodingEndToEnd,
    ::testing::Values(EndToEndCase{"HighSpeedImuOri1024Hz", sim::SensorKind::Ahrs, true, 1024, 0b11},
                    EndToEndCase{"LowSpeedImuOri1024Hz", sim::SensorKind::Ahrs, false, 1024, 0b11},
                    EndToEndCase{"LowSpeedImuOri51Hz", sim::SensorKind::Ahrs, false, 51.2, 0b11},
                    EndToEndCase{"HighSpeedAllSixTypes1024Hz", sim::SensorKind::Ahrs, true, 1024, 0b111111},
                    EndToEndCase{"LowSpeedAllSixTypes1024Hz", sim::SensorKind::Ahrs, false, 1024, 0b111111},
                    EndToEndCase{"ImuOnlyModelHighSpeed1024Hz", sim::SensorKind::ImuOnly, true, 1024, 0b1}),
    [](const ::testing::TestParamInfo<EndToEndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zirn
