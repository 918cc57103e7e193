// The decoder by mode, the receiver that applies its batches, and what
// carries over between chunks.
#include "scripted_port.h"
#include "sensor_bytes.h"
#include "connection/device_session.h"
#include "serial/stream_decoder.h"
#include "serial/stream_receiver.h"
#include "state/app_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace zirn {
namespace {

using namespace zirn::testing;

// The length is passed explicitly because a binary packet holds zero bytes, where a plain C string
// would end.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

const std::string kOriLine = "$ORI,1.5,-2.5,10.5\r\n";
const std::string kPacket = packet({frame(IMU, {0, 0, 0, 0, 0, 0, 0.5f, 0, 1, 20}), frame(ORI, {0, 0, 0})});

struct ModeCase {
  StreamMode mode;
  std::string chunk;
  std::size_t roll_values;    // roll_data_list afterwards, from empty
  std::size_t console_lines;  // Console_data_all afterwards, from its one blank
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << static_cast<int>(c.mode); }

class StreamDecoderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(StreamDecoderModes, CommonStepsThenTheDecoderOfTheMode) {
  const ModeCase& c = GetParam();
  AppState state;
  StreamReceiver receiver(state);
  // The graph lists start with a value of their own, so they are emptied first and the count below
  // comes from decoding alone.
  state.resetRollingLists();
  state.stream_mode = c.mode;

  receiver.receive(bytes(c.chunk));

  // Expected in mode none too, where nothing is decoded: the arrival of bytes is enough to mark
  // the sensor as connected.
  EXPECT_TRUE(state.sensor_connected);
  EXPECT_EQ(state.roll_data_list.size(), c.roll_values);
  EXPECT_EQ(state.Console_data_all.size(), c.console_lines);
}

// A text line and a packet holding one ORI frame each add one roll value and one console line (1 +
// 1 = 2). With mode none the same chunks leave both counts where they began.
INSTANTIATE_TEST_SUITE_P(Cases, StreamDecoderModes,
                         ::testing::Values(ModeCase{StreamMode::text, kOriLine, 1, 2},
                                           ModeCase{StreamMode::binary, kPacket, 1, 2},
                                           ModeCase{StreamMode::none, kOriLine, 0, 1},
                                           ModeCase{StreamMode::none, kPacket, 0, 1}));

TEST(StreamDecoder, ASwitchOfModeDropsWhatTheOtherModeLeftUnfinished) {
  AppState state;
  StreamReceiver receiver(state);
  state.resetRollingLists();

  state.stream_mode = StreamMode::text;
  // Left open on purpose. If this tail survived until the next text chunk, the decoder would see
  // "$ORI,1$ORI,5,0,0" and report damage.
  receiver.receive(bytes("$ORI,1"));
  state.stream_mode = StreamMode::binary;
  // The first 30 bytes of a packet are the binary counterpart: kept, they would stand in front of
  // the whole packet fed at the end.
  receiver.receive(bytes(kPacket.substr(0, 30)));
  state.stream_mode = StreamMode::text;
  receiver.receive(bytes("$ORI,5,0,0\r\n"));
  state.stream_mode = StreamMode::binary;
  receiver.receive(bytes(kPacket));

  // 5 comes from the complete text line and 0 from the complete packet. Neither the 1 of the cut
  // line nor a value from the cut packet appears.
  EXPECT_EQ(state.roll_data_list.toVector(), (std::vector<double>{5.0, 0.0}));
  EXPECT_EQ(state.Console_data_error.size(), 1u);  // no "E > " line: nothing was glued together
}

TEST(StreamDecoder, ATextInstantWaitsForItsLastEnabledTypeEvenAcrossChunks) {
  StreamDecoder decoder;
  // Bit 0 is IMU and bit 1 is ORI, so an instant is complete once it has both.
  const OutputTypeMask imu_and_ori = 0b11;
  const std::string imu = "$IMU,1,2,3,4,5,6,7,8,9,10\r\n";
  EXPECT_TRUE(decoder.feed(StreamMode::text, imu, imu_and_ori).samples.empty());
  EXPECT_TRUE(decoder.text().instantOpen());
  DecodedBatch& batch = decoder.feed(StreamMode::text, "$ORI,1,2,3\r\n", imu_and_ori);
  ASSERT_EQ(batch.samples.size(), 1u);
  ASSERT_TRUE(batch.samples[0].values.imu && batch.samples[0].values.attitude);
  // An IMU line carries gyroscope, magnetometer, acceleration and then temperature, so the first
  // acceleration is the seventh number. Yaw is the third number of an ORI line.
  EXPECT_EQ(batch.samples[0].values.imu->acc[0], 7.0);
  EXPECT_EQ(batch.samples[0].values.attitude->yaw, 3.0);
  // The values reach the state as their lines arrive: the ORI line alone here.
  EXPECT_EQ(batch.decoded.size(), 1u);
}

TEST(StreamDecoder, ATypeThatComesRoundAgainClosesTheInstantFirst) {
  StreamDecoder decoder;
  const std::string imu = "$IMU,1,2,3,4,5,6,7,8,9,10\r\n";
  // ORI never comes: each IMU line closes the one before.
  DecodedBatch& batch = decoder.feed(StreamMode::text, imu + imu + imu, 0b11);
  // The second line closes the first and the third closes the second; the third stays open, hence
  // 2 samples from 3 lines.
  EXPECT_EQ(batch.samples.size(), 2u);
  EXPECT_TRUE(decoder.text().instantOpen());
  // With IMU alone enabled, each IMU line is a sample.
  EXPECT_EQ(decoder.feed(StreamMode::text, imu + imu, 0b1).samples.size(), 3u);  // the open one, then two
}

TEST(StreamDecoder, LeavingTextModeSendsTheOpenInstantOut) {
  StreamDecoder decoder;
  decoder.feed(StreamMode::text, "$IMU,1,2,3,4,5,6,7,8,9,10\r\n", 0b11);
  // The open IMU instant comes out ahead of the packet's own sample, so the order of arrival is
  // kept. It has no attitude, because its ORI line never came.
  DecodedBatch& batch = decoder.feed(StreamMode::binary, kPacket, 0b11);
  ASSERT_EQ(batch.samples.size(), 2u);
  EXPECT_FALSE(batch.samples[0].values.attitude);
  EXPECT_TRUE(batch.samples[1].values.attitude);
}

TEST(StreamDecoder, ResetForgetsTheUnfinishedLineAndPacket) {
  StreamDecoder decoder;
  decoder.feed(StreamMode::text, "$ORI,1", 0b11);
  decoder.reset();
  EXPECT_EQ(decoder.text().unfinishedLine(), "");
  decoder.feed(StreamMode::binary, kPacket.substr(0, 30), 0b11);
  decoder.reset();
  EXPECT_EQ(decoder.binary().waitingBytes(), 0u);
  // Decoding works from a clean start after the reset: a whole packet gives exactly one sample.
  EXPECT_EQ(decoder.feed(StreamMode::binary, kPacket, 0b11).samples.size(), 1u);
}

TEST(StreamDecoder, ChunksFromTheLinkReachTheStateWithoutTheLinkBeingFlushed) {
  auto ports = std::make_shared<ScriptedPortSystem>();
  auto port = ports->add("COM5");
  DeviceSession session(ports);
  session.state.stream_mode = StreamMode::text;
  session.link.open("COM5");
  // Counted after opening, so that just a flush made by listening or receiving would change the
  // number.
  const int flushes = port->flushes;
  QSignalSpy samples(&session.stream, &StreamReceiver::samplesDecoded);
  session.link.listen();
  port->feed("$IMU,1,2,3,4,5,6,7,8,9,10\r\n$ORI,1.5,0,0\r\n");
  // Runs the event loop for up to 1000 ms and returns as soon as the signal comes; the state may
  // be read only after that. Both lines together make one complete instant.
  ASSERT_TRUE(samples.wait(1000));
  EXPECT_EQ(session.state.roll, 1.5);
  EXPECT_EQ(session.state.acc_x, 7.0);
  EXPECT_EQ(port->flushes, flushes);  // bytes already on their way are kept
}

}  // namespace
}  // namespace zirn
