/*
 * Builds binary packets and checks what StreamDecoder makes of them however the stream is cut or
 * damaged. The stream cases are rows of a table: their chunks go through decodeChunks() with the
 * configured output types, and rolls, accelerations, error runs and sample count are compared at
 * once. Other tests decode a chunk or two and look at the state they were applied to, such as
 * rounded values, rolling lists and console lines. The last test goes through StreamReceiver
 * instead, because it checks the signal and that storing comes before announcing.
 */
#include "decoded_stream.h"
#include "sensor_bytes.h"
#include "serial/apply_decoded_batch.h"
#include "serial/output_types.h"
#include "serial/stream_decoder.h"
#include "serial/stream_receiver.h"
#include "state/app_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace zirn {
namespace {

using namespace zirn::testing;

DecodedBatch decodeBinary(AppState& state, StreamDecoder& decoder, std::string_view chunk) {
  return testing::decodeAndApply(state, decoder, StreamMode::binary, chunk);
}

// Frames carry radians and the state holds degrees, so these come back as 90 and 45, which tells
// neighbouring packets apart.
constexpr float kHalfPi = 1.5707963267948966f;
constexpr float kQuarterPi = 0.7853981633974483f;

// The ten values are gyro, mag, acc and temperature in that order. The acc_x among them is the
// 0.01 expected for each IMU frame in the stream table. mag_x is left open so that a case can
// plant header bytes in the middle of a payload.
std::string imuFrame(float mag_x = 120.4f) {
  return frame(IMU, {0.1f, -0.2f, 0.3f, mag_x, -80.6f, 410.5f, 0.01f, -0.02f, 0.98f, 25.5f});
}
std::string oriFrame(float roll) { return frame(ORI, {roll, 0.0f, 0.0f}); }
std::string imuOri(float roll) { return packet({imuFrame(), oriFrame(roll)}); }
// A float whose four bytes read t, 0, 0, 0: a header inside a payload.
float falseHeader(std::uint32_t type) { return std::bit_cast<float>(type); }

// A float whose last two bytes read "$?".
const float kDollarQuestionMark = std::bit_cast<float>(std::uint32_t{0x3F240000});

std::string without(std::string bytes, std::size_t at) { return bytes.erase(at, 1); }

// A packet, then `between` and the next packet's first ten bytes trickling
// in one byte per chunk, then the rest of it.
std::vector<std::string> tricklingAfter(const std::string& packet, const std::string& between) {
  std::vector<std::string> chunks{packet};
  const std::string trickle = between + packet.substr(0, 10);
  // Three stray bytes and ten packet bytes make 13 chunks of one byte; the last chunk brings the
  // other 52 of the 62. The cut at ten lies inside the second IMU value, so the whole header
  // arrives byte by byte.
  for (char b : trickle) chunks.emplace_back(1, b);
  chunks.push_back(packet.substr(10));
  return chunks;
}

struct BinaryCase : StreamCase {
  std::size_t waiting = 0;  // bytes left for the next chunk
  bool ori_output = true;   // the settings mirror's ORI flag
};

// gtest prefers its own printer to one for the base.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }

class BinaryFrameDecoding : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryFrameDecoding, FindsEveryPacketInTheStream) {
  const BinaryCase& c = GetParam();
  AppState state;
  StreamDecoder decoder;
  // Index 1 is ORI. The mask built from these flags tells the decoder which frames make up a
  // packet, and so where it ends.
  state.settings.selected_output_data_types[1] = c.ori_output;
  const auto enabled = static_cast<OutputTypeMask>(maskFromOutputTypes(state.settings.selected_output_data_types));
  EXPECT_EQ(decodeChunks(state, decoder, StreamMode::binary, c.chunks, enabled), c.expected());
  // Leftover bytes show whether the decoder held something back, which the decoded values alone
  // would not reveal.
  EXPECT_EQ(decoder.binary().waitingBytes(), c.waiting);
  // One "M > [...]" line per chunk, besides any text reply.
  EXPECT_EQ(std::count_if(state.console.received.begin(), state.console.received.end(),
                          [](const std::string& line) { return line.starts_with("M > ["); }),
            std::ptrdiff_t(c.chunks.size()));
  // The IMU frames do carry a temperature, but it goes to samples.temperature and not to this
  // list.
  EXPECT_TRUE(state.samples.temperature_data_list.empty());
}

// Bytes 0 to 43 are the IMU frame, 44 to 59 the ORI frame, 60 and 61 the closing CR and LF. The
// lost bytes in the table follow from that: 20 is the first byte of mag_y, 55 the last of pitch
// and 61 the LF.
const std::string kPacket = imuOri(kHalfPi);  // 62 bytes

// A row gives its name, chunks, expected rolls, expected acc_x values, error runs and samples. A
// run of stray bytes counts as one error however long it is. A packet that lost a byte also counts
// as one and yields no sample, so the 45 of the packet after it stands without a 90 from the
// damaged one. With ORI switched off the roll list stays empty while the IMU values still arrive.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryFrameDecoding,
    ::testing::Values(
        BinaryCase{{"ImuOriPacket", {kPacket}, {90.0}, {0.01}, 0, 1}},
        BinaryCase{{"TwoPacketsInOneChunk", {kPacket + imuOri(kQuarterPi)}, {90.0, 45.0}, {0.01, 0.01}, 0, 2}},
        BinaryCase{{"OnePacketOverThreeChunks", {kPacket.substr(0, 3), kPacket.substr(3, 47), kPacket.substr(50)},
                   {90.0}, {0.01}, 0, 1}},
        BinaryCase{{"PacketsAcrossChunkBoundaries",
                   {kPacket + kPacket.substr(0, 45), kPacket.substr(45) + kPacket.substr(0, 61), kPacket.substr(61)},
                   {90.0, 90.0, 90.0}, {0.01, 0.01, 0.01}, 0, 3}},
        BinaryCase{{"FalseHeaderOfAnAbsentTypeInAPayload",
                   {packet({imuFrame(falseHeader(3)), oriFrame(kHalfPi)}) + kPacket}, {90.0, 90.0}, {0.01, 0.01}, 0, 2}},
        BinaryCase{{"FalseHeaderOfAPresentTypeInAPayload",
                   {packet({imuFrame(falseHeader(2)), oriFrame(kHalfPi)}) + kPacket}, {90.0, 90.0}, {0.01, 0.01}, 0, 2}},
        BinaryCase{{"TwoByteChunkAlone", {"\r\n"}, {}, {}, 0, 0}},
        BinaryCase{{"TwoByteChunkClosingThePacketBeforeIt", {kPacket.substr(0, 60), kPacket.substr(60)}, {90.0},
                   {0.01}, 0, 1}},
        BinaryCase{{"ClosingBytesThatCouldStartAHeaderWait",
                   {packet({imuFrame(), oriFrame(kHalfPi)}, std::string("\x03\0", 2)), kPacket}, {90.0, 90.0},
                   {0.01, 0.01}, 0, 2}},
        BinaryCase{{"UnfinishedPacketWaits", {kPacket.substr(0, 61)}, {}, {}, 0, 0}, 61},
        BinaryCase{{"GarbageBeforeAPacket", {"xyz" + kPacket}, {90.0}, {0.01}, 1, 1}},
        BinaryCase{{"GarbageBetweenChunksOfPackets", {kPacket, "xyz", kPacket}, {90.0, 90.0}, {0.01, 0.01}, 1, 2}},
        // The packet before stray bytes is whole all the same.
        BinaryCase{{"GarbageBetweenPacketsInOneChunk", {kPacket + "x\x8f\xffz" + imuOri(kQuarterPi)}, {90.0, 45.0},
                   {0.01, 0.01}, 1, 2}},
        BinaryCase{{"GarbageAroundAPacket", {kPacket + "xyz" + imuOri(kQuarterPi) + "x\x8f\xffz" + kPacket},
                   {90.0, 45.0, 90.0}, {0.01, 0.01, 0.01}, 2, 3}},
        // Byte by byte, stray bytes do not make the next packet's header
        // into closing bytes.
        BinaryCase{{"StrayBytesAndAPacketByteByByte", tricklingAfter(kPacket, std::string("\xff\0\0", 3)),
                   {90.0, 90.0}, {0.01, 0.01}, 1, 2}},
        BinaryCase{{"GarbageAfterTheFirstPacketOfAStream", {kPacket + std::string("\0\x07\x09", 3) + kPacket}, {90.0, 90.0},
                   {0.01, 0.01}, 1, 2}},
        BinaryCase{{"OriFrameBeforeImuFrame", {packet({oriFrame(kHalfPi), imuFrame()})}, {90.0}, {0.01}, 0, 1}},
        BinaryCase{{"FrameOrderChangingFromPacketToPacket",
                   {packet({oriFrame(kHalfPi), imuFrame()}) + kPacket + packet({oriFrame(kQuarterPi), imuFrame()})},
                   {90.0, 90.0, 45.0}, {0.01, 0.01, 0.01}, 0, 3}},
        // The configured types give the packet's end: nothing waits for a
        // header to follow.
        BinaryCase{{"ClosingBytesLikeAHeaderEndThePacketAtOnce",
                   {packet({imuFrame(), oriFrame(kHalfPi)}, std::string("\x01\0", 2))}, {90.0}, {0.01}, 0, 1}},
        BinaryCase{{"ClosingBytesLikeAHeaderInReverseOrder",
                   {packet({oriFrame(kHalfPi), imuFrame()}, std::string("\x02\0", 2))}, {90.0}, {0.01}, 0, 1}},
        BinaryCase{{"TextReplyBetweenPackets", {kPacket + "$OK\r\n" + imuOri(kQuarterPi)}, {90.0, 45.0},
                   {0.01, 0.01}, 0, 2}},
        BinaryCase{{"TextReplyAloneBetweenChunksOfPackets", {kPacket, "$OK\r\n", kPacket}, {90.0, 90.0},
                   {0.01, 0.01}, 0, 2}},
        BinaryCase{{"TextReplySplitOverChunks", {kPacket + "$OUTCONF,2", ",3\r\n" + kPacket.substr(0, 10),
                    kPacket.substr(10)}, {90.0, 90.0}, {0.01, 0.01}, 0, 2}},
        // Types changed behind the application's back: the packets are
        // found by their headers instead.
        BinaryCase{{"PacketsOfOtherTypesThanConfigured", {packet({oriFrame(kHalfPi)}) + packet({oriFrame(kQuarterPi)})},
                   {90.0, 45.0}, {}, 0, 2}},
        // Nothing of the packet that lost a byte: its values would be read
        // shifted, and its intact ORI frame alone would make half a sample.
        BinaryCase{{"PacketThatLostAByte", {without(kPacket, 20) + imuOri(kQuarterPi)}, {45.0}, {0.01}, 1, 1}},
        BinaryCase{{"PacketThatLostAByteOfItsLastFrame", {without(kPacket, 55) + imuOri(kQuarterPi)}, {45.0}, {0.01},
                   1, 1}},
        BinaryCase{{"PacketThatLostAByteBeforeAReply", {without(kPacket, 20) + "$OK\r\n" + imuOri(kQuarterPi)}, {45.0},
                   {0.01}, 1, 1}},
        // A last value with a '$' and a printable byte before the closing
        // "\r\n" reads like a reply; stray bytes after it do not make the
        // packet one that lost a byte.
        BinaryCase{{"DollarSignInTheLastValueBeforeStrayBytes",
                   {packet({imuFrame(), frame(ORI, {kHalfPi, 0.0f, kDollarQuestionMark})}) + "xyz" + imuOri(kQuarterPi)},
                   {90.0, 45.0}, {0.01, 0.01}, 1, 2}},
        BinaryCase{{"PacketThatLostAClosingByte", {without(kPacket, 61) + imuOri(kQuarterPi)}, {45.0}, {0.01}, 1, 1}},
        BinaryCase{{"PacketThatLostAByteAcrossChunks",
                   {kPacket, without(kPacket, 20).substr(0, 50), without(kPacket, 20).substr(50) + imuOri(kQuarterPi)},
                   {90.0, 45.0}, {0.01, 0.01}, 1, 2}},
        BinaryCase{{"ImuOnlyModelLeavesTheAttitudeListsEmpty",
                   {"\x07" + packet({imuFrame()}).substr(0, 30), packet({imuFrame()}).substr(30) + packet({imuFrame()})},
                   {}, {0.01, 0.01}, 1, 2}, 0, false},
        BinaryCase{{"ImuOnlyModelAfterGarbage", {"xyz" + packet({imuFrame()})}, {}, {0.01}, 1, 1}, 0, false}),
    [](const ::testing::TestParamInfo<BinaryCase>& info) { return info.param.name; });

// Each frame value, widened to double and rounded as its kind asks.
struct RoundingCase {
  std::string name;
  std::string packet;
  double LiveSamples::*field;
  double expected;
};

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }

// The other values are zero. The index follows the frame: 0 to 2 gyro, 3 to 5 mag, 6 to 8 acc, 9
// temperature; it must stay within those.
std::string imuWith(std::size_t index, float value) {
  std::vector<float> v{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  v[index] = value;
  return packet({frame(IMU, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]})});
}

class BinaryRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(BinaryRounding, RoundsEachKindToItsDecimals) {
  const RoundingCase& c = GetParam();
  AppState state;
  StreamDecoder decoder;
  const DecodedBatch result = decodeBinary(state, decoder, c.packet);
  ASSERT_EQ(result.samples.size(), 1u);
  // Compared exactly, so rounding has to land on the double nearest the decimal: 0.1f widens to
  // about 0.10000000149 and must come out as 0.1.
  EXPECT_EQ(state.samples.*c.field, c.expected);
}

// mag keeps no decimals, acc three, the other kinds here four. -1.0625 · 1000 = -1062.5 goes to
// -1063, hence -1.063. Angles turn into degrees before they are rounded: -3.14159265f is about
// -180.000005° and becomes -180, while rounding the radians to -3.1416 first would give -180.0004.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryRounding,
    ::testing::Values(
        // Halfway cases (exact in binary) go away from zero.
        RoundingCase{"MagToWholeNumbers", imuWith(3, 123.4f), &LiveSamples::mag_x, 123.0},
        RoundingCase{"MagHalfUp", imuWith(4, 2.5f), &LiveSamples::mag_y, 3.0},
        RoundingCase{"MagHalfDown", imuWith(5, -2.5f), &LiveSamples::mag_z, -3.0},
        RoundingCase{"AccToThreeDecimals", imuWith(6, 0.1f), &LiveSamples::acc_x, 0.1},
        RoundingCase{"AccHalf", imuWith(7, -1.0625f), &LiveSamples::acc_y, -1.063},
        RoundingCase{"GyroToFourDecimals", imuWith(0, 1.23456f), &LiveSamples::gyro_x, 1.2346},
        RoundingCase{"GyroHalf", imuWith(1, 0.03125f), &LiveSamples::gyro_y, 0.0313},
        RoundingCase{"TemperatureToFourDecimals", imuWith(9, 25.56789f), &LiveSamples::temperature, 25.5679},
        RoundingCase{"RollRightAngle", packet({frame(ORI, {kHalfPi, 0, 0})}), &LiveSamples::roll, 90.0},
        RoundingCase{"PitchOneRadian", packet({frame(ORI, {0, 1.0f, 0})}), &LiveSamples::pitch, 57.2958},
        RoundingCase{"YawMinusPi", packet({frame(ORI, {0, 0, -3.14159265f})}), &LiveSamples::yaw, -180.0},
        RoundingCase{"DeltaQuaternion", packet({frame(DQ, {0.12345f, 0, 0, -0.5f})}), &LiveSamples::dq_w, 0.1235},
        RoundingCase{"DeltaVelocity", packet({frame(DV, {0, 0, 9.80665f})}), &LiveSamples::dv_z, 9.8067}),
    [](const ::testing::TestParamInfo<RoundingCase>& info) { return info.param.name; });

TEST(BinaryFrameDecoder, EveryFrameTypeInOnePacket) {
  AppState state;
  StreamDecoder decoder;
  // Empties the lists, so that those checked below hold just this packet's value.
  state.samples.resetRollingLists();
  const std::string all = packet({imuFrame(), oriFrame(kHalfPi), frame(ROT, {0.1f, 2, 3, 4, 5, 6, 7, 8, -9}),
                                  frame(QUAT, {1, 0, 0, 0}), frame(DQ, {1, 0.5f, 0.25f, 0}),
                                  frame(DV, {0.5f, -1, 2})});
  // Each frame is a four-byte header and four bytes per value, so IMU takes 4 + 10 · 4 = 44; with
  // the two closing bytes the packet has 158.
  ASSERT_EQ(all.size(), 2u + 44 + 16 + 40 + 20 + 20 + 16);
  const DecodedBatch result = decodeBinary(state, decoder, all);
  EXPECT_EQ(result.decoded.size(), 6u);  // one entry per frame
  // Six frames make one sample, because a sample stands for a packet and not for a frame.
  ASSERT_EQ(result.samples.size(), 1u);
  EXPECT_EQ(result.error_runs, 0);
  // The sample carries every type, the quaternion too.
  const SampleValues& values = result.samples[0].values;
  EXPECT_TRUE(values.imu && values.attitude && values.rotation && values.delta_q && values.delta_v);
  ASSERT_TRUE(values.quaternion);
  EXPECT_EQ(*values.quaternion, (std::array<double, 4>{1, 0, 0, 0}));

  // The mag values went in as 120.4, -80.6 and 410.5; the last is a tie and goes up to 411.
  EXPECT_EQ((std::vector<double>{state.samples.gyro_x, state.samples.gyro_y, state.samples.gyro_z, state.samples.mag_x, state.samples.mag_y, state.samples.mag_z,
                                 state.samples.acc_x, state.samples.acc_y, state.samples.acc_z, state.samples.temperature}),
            (std::vector<double>{0.1, -0.2, 0.3, 120, -81, 411, 0.01, -0.02, 0.98, 25.5}));
  EXPECT_EQ(state.samples.ROT_matrix_data[0][0], static_cast<double>(0.1f));  // not rounded
  EXPECT_EQ(state.samples.ROT_matrix_data[2][2], -9.0);
  EXPECT_EQ((std::vector<double>{state.samples.dq_w, state.samples.dq_x, state.samples.dq_y, state.samples.dq_z}),
            (std::vector<double>{1, 0.5, 0.25, 0}));
  EXPECT_EQ((std::vector<double>{state.samples.dv_x, state.samples.dv_y, state.samples.dv_z}), (std::vector<double>{0.5, -1, 2}));
  EXPECT_EQ(state.samples.gyroZ_data_list.toVector(), std::vector<double>{0.3});
  EXPECT_EQ(state.samples.magY_data_list.toVector(), std::vector<double>{-81});
  EXPECT_EQ(state.samples.pitch_data_list.toVector(), std::vector<double>{0.0});
}

// Every order of three frames decodes alike.
TEST(BinaryFrameDecoder, FramesInAnyOrder) {
  std::vector<std::string> frames{imuFrame(), oriFrame(kHalfPi), frame(DV, {0.5f, -1, 2})};
  // next_permutation() stops after the last order, so only a sorted start gives all 3! = 6; the
  // count after the loop makes sure of it.
  std::sort(frames.begin(), frames.end());
  int orders = 0;
  do {
    AppState state;
    state.settings.selected_output_data_types[5] = true;  // DV besides IMU and ORI
    StreamDecoder decoder;
    // The chunk holds this packet twice. The second copy decodes without an error run if the first
    // ends right at its closing bytes, 44 + 16 + 16 + 2 = 78 bytes in.
    const std::string one = frames[0] + frames[1] + frames[2] + "\r\n";
    const DecodedStream got = decodeChunks(state, decoder, StreamMode::binary, {one + one},
                                           static_cast<OutputTypeMask>(maskFromOutputTypes(state.settings.selected_output_data_types)));
    EXPECT_EQ(got, (DecodedStream{{90.0, 90.0}, {0.01, 0.01}, 0, 2})) << "order " << orders;
    EXPECT_EQ(state.samples.dv_z, 2.0);
    EXPECT_EQ(decoder.binary().waitingBytes(), 0u);
    ++orders;
  } while (std::next_permutation(frames.begin(), frames.end()));
  EXPECT_EQ(orders, 6);
}

TEST(BinaryFrameDecoder, LogsATextReplyBetweenPacketsAsReceived) {
  AppState state;
  StreamDecoder decoder;
  const std::string chunk = kPacket + "$OUTCONF,2,3\r\n" + kPacket;
  decodeBinary(state, decoder, chunk);
  // One entry is there besides the chunk's byte list and the reply, so theirs start at index 1.
  ASSERT_EQ(state.console.received.size(), 3u);
  // The byte list covers the whole chunk, reply included; the reply then follows once more as
  // text.
  EXPECT_EQ(state.console.received[1], byteList(chunk, "M > "));
  EXPECT_EQ(state.console.received[2], "M > $OUTCONF,2,3\r\n");
  EXPECT_EQ(state.console.all.back(), "M > $OUTCONF,2,3\r\n");
  EXPECT_EQ(corruptionLines(state), 0);
}

TEST(BinaryFrameDecoder, LogsEachChunkAsItsByteValues) {
  AppState state;
  StreamDecoder decoder;
  // The length is given because a plain literal would end at the first zero byte.
  decodeBinary(state, decoder, std::string("\x02\0\0", 3));
  // 0xff has to show as 255, not as the -1 a signed char would hold. The line lists this chunk
  // alone, without the three bytes that came before.
  decodeBinary(state, decoder, std::string("\0\xff", 2));
  ASSERT_EQ(state.console.received.size(), 3u);
  EXPECT_EQ(state.console.received[1], "M > [2, 0, 0]\r\n");
  EXPECT_EQ(state.console.received[2], "M > [0, 255]\r\n");
  EXPECT_EQ(state.console.all.back(), "M > [0, 255]\r\n");
}

TEST(BinaryFrameDecoder, LogsEveryByteValueInDecimal) {
  AppState state;
  StreamDecoder decoder;
  std::string chunk;
  std::string expected = "M > [";
  for (int b = 0; b < 256; ++b) {
    // Running through 0 to 255 means that a zero, a CR, an LF and bytes with the high bit set must
    // come out as numbers too.
    chunk.push_back(static_cast<char>(b));
    expected += std::to_string(b) + (b < 255 ? ", " : "]\r\n");
  }
  decodeBinary(state, decoder, chunk);
  EXPECT_EQ(state.console.received[1], expected);
  // A one-byte chunk has no separator, and the 256 bytes before it must not come back in its line.
  decodeBinary(state, decoder, std::string(1, '\x7b'));
  EXPECT_EQ(state.console.received[2], "M > [123]\r\n");
}

TEST(BinaryFrameDecoder, EachPacketIsASampleAnnouncedAfterItWasStored) {
  AppState state;
  // receive() is given no mode, unlike the decoder calls above, so it has to come from the
  // settings.
  state.settings.stream_mode = StreamMode::binary;
  StreamReceiver receiver(state);
  std::vector<Sample> announced;
  // The slot runs inside receive(), so announced is filled once that call returns. Its two checks
  // see the state at the moment of the signal: 45 is the second packet's roll, so both packets are
  // stored before either is announced.
  QObject::connect(&receiver, &StreamReceiver::samplesDecoded, [&](const std::vector<Sample>& samples) {
    EXPECT_EQ(state.samples.roll, 45.0);  // stored before they are announced
    EXPECT_EQ(state.samples.roll_data_list.size(), 3u);
    announced.insert(announced.end(), samples.begin(), samples.end());
  });
  // Equal times are allowed at both ends of this bracket, as the clock may not tick between two
  // readings.
  const auto before = std::chrono::system_clock::now();
  receiver.receive(QByteArray::fromStdString(packet({oriFrame(kHalfPi)}) + packet({oriFrame(kQuarterPi)})));
  // This also proves that the slot ran; without a signal its checks would be skipped unnoticed.
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced[0].values.attitude->roll, 90.0);
  EXPECT_EQ(announced[1].values.attitude->roll, 45.0);
  // The packet had no IMU frame, and the sample says so rather than giving zeros.
  EXPECT_FALSE(announced[0].values.imu);
  EXPECT_GE(announced[0].decoded_at, before);
  EXPECT_LE(announced[1].decoded_at, std::chrono::system_clock::now());
}

}  // namespace
}  // namespace zirn
