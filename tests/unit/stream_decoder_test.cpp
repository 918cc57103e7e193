#include "serial/stream_decoder.h"
#include "state/app_state.h"

#include "../support/sensor_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace zirn {
namespace {

using namespace zirn::test;

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

const std::string kOriLine = "$ORI,1.5,-2.5,10.5\r\n";
const std::string kPacket = packet({frame(IMU, {0, 0, 0, 0, 0, 0, 0.5f, 0, 1, 20}), frame(ORI, {0, 0, 0})});

struct ModeCase {
  long long speed_type;
  std::string chunk;
  std::size_t roll_values;    // roll_data_list afterwards, from empty
  std::size_t console_lines;  // Console_data_all afterwards, from its one blank
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "speed_type " << c.speed_type; }

class StreamDecoderModes : public testing::TestWithParam<ModeCase> {};

TEST_P(StreamDecoderModes, CommonStepsThenTheDecoderOfTheMode) {
  const ModeCase& c = GetParam();
  AppState state;
  state.resetRollingLists();
  state.speed_type = c.speed_type;

  stream_decoder(state, bytes(c.chunk));

  EXPECT_TRUE(state.sensor_connected);
  EXPECT_EQ(state.rx_chunk_length, static_cast<long long>(c.chunk.size()));
  EXPECT_EQ(state.roll_data_list.size(), c.roll_values);
  EXPECT_EQ(state.Console_data_all.size(), c.console_lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamDecoderModes,
                         testing::Values(ModeCase{1, kOriLine, 1, 2}, ModeCase{2, kPacket, 1, 2},
                                         ModeCase{0, kOriLine, 0, 1}, ModeCase{3, kPacket, 0, 1}));

TEST(StreamDecoder, ASwitchOfModeDropsWhatTheOtherModeLeftUnfinished) {
  AppState state;
  state.resetRollingLists();

  state.speed_type = 1;
  stream_decoder(state, bytes("$ORI,1"));
  state.speed_type = 2;
  stream_decoder(state, bytes(kPacket.substr(0, 30)));
  state.speed_type = 1;
  stream_decoder(state, bytes("$ORI,5,0,0\r\n"));
  state.speed_type = 2;
  stream_decoder(state, bytes(kPacket));

  EXPECT_EQ(state.roll_data_list.toVector(), (std::vector<double>{5.0, 0.0}));
  EXPECT_EQ(state.Console_data_error.size(), 1u);  // no "E > " line: nothing was glued together
}

}  // namespace
}  // namespace zirn
