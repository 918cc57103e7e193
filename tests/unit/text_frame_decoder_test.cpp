/*
 * Feeds text chunks through the stream decoder, applies the resulting batches to an application
 * state, and checks samples, latest values, graph lists and console lines. A table covers single
 * streams cut, damaged or joined in different ways; the tests after it cover stored fields, the
 * pairing of IMU and ORI lines into instants, and the tail kept between chunks. Decoder and state
 * must live through all chunks of a stream, since an unfinished line and an open instant carry
 * over from one call to the next.
 */
#include "decoded_stream.h"
#include "serial/apply_decoded_batch.h"
#include "serial/output_types.h"
#include "serial/stream_decoder.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirn {
namespace {

// Ten numbers: gyroscope x, y, z, magnetometer x, y, z, acceleration x, y, z and temperature. The
// table below recognises this line by its x acceleration, 0.01.
const std::string kImuLine = "$IMU,0.1,-0.2,0.3,120,-80,410,0.01,-0.02,0.98,25.5\r\n";
const std::string kCorrupted = "E > Data Corrupted!\r\n";

// Lines received after the initial blank.
std::vector<std::string> received(const AppState& state) {
  // Skipping the first entry relies on the start-up blank being there; on an empty list begin() +
  // 1 would be invalid.
  return {state.console.received.begin() + 1, state.console.received.end()};
}

// Cuts are positions in the whole text, not lengths, and must ascend: at - from is unsigned and
// would wrap on a smaller one. There is one more piece than there are cuts. kImuLine has 52
// characters, so {1, 4, 30, 51} gives pieces of 1, 3, 26, 21 and 1 characters, and {20} splits the
// number 120 into "12" and "0".
std::vector<std::string> cutInto(const std::string& text, std::vector<std::size_t> cuts) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t at : cuts) {
    pieces.push_back(text.substr(from, at - from));
    from = at;
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

// Passes no mask of enabled types; the tests that use it count on IMU and ORI both being enabled.
DecodedBatch decodeText(AppState& state, StreamDecoder& decoder, std::string_view chunk) {
  return testing::decodeAndApply(state, decoder, StreamMode::text, chunk);
}

// `samples` counts complete sample instants: with IMU and ORI enabled an
// instant ends once it has both, or when a type comes again (the last one
// waits); with the IMU output off each ORI line is one.
struct TextCase : testing::StreamCase {
  std::vector<std::string> console;  // "M > " lines
  // When false, no IMU line is waited for, so an ORI line completes its instant at once.
  bool imu_output = true;
};

// gtest prefers its own printer to one for the base.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextFrameDecoding : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFrameDecoding, DecodesEveryCompleteLineAndReportsOnlyDamage) {
  const TextCase& c = GetParam();
  AppState state;
  StreamDecoder decoder;
  // Entry 0 is the IMU output. The mask below is worked out from the same settings, so state and
  // decoder agree on the types to wait for.
  state.settings.selected_output_data_types[0] = c.imu_output;
  const auto enabled = static_cast<OutputTypeMask>(maskFromOutputTypes(state.settings.selected_output_data_types));
  EXPECT_EQ(testing::decodeChunks(state, decoder, StreamMode::text, c.chunks, enabled), c.expected());
  EXPECT_EQ(received(state), c.console);
  // A good IMU line adds one temperature and one x acceleration, and a dropped line adds neither,
  // so the two counts must match.
  EXPECT_EQ(state.samples.temperature_data_list.size(), c.acc_x.size());
}

// The inner braces give the name, the chunks, the expected roll values, the expected x
// accelerations, the error runs and the sample count. Errors count once per damaged chunk, however
// many lines in it are bad. In LinesAndTheirTailsInOrder, ORI 1 pairs with the IMU line, ORI 2
// opens an instant and ORI 3 closes it, so 2 samples are out and the third waits. A console line
// holds the lines completed by that chunk, so a cut line shows up whole with the chunk that ends
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFrameDecoding,
    ::testing::Values(
        TextCase{{"OriExample", {"$ORI,1.5,-2.5,10.5\r\n"}, {1.5}, {}, 0, 1}, {"M > $ORI,1.5,-2.5,10.5\r\n"}, false},
        TextCase{{"ImuLineOverTwoChunks", cutInto(kImuLine, {20}), {}, {0.01}, 0, 0}, {"M > " + kImuLine}},
        // The last cut falls between "\r" and "\n".
        TextCase{{"ImuLineOverFiveChunks", cutInto(kImuLine, {1, 4, 30, kImuLine.size() - 1}), {}, {0.01}, 0, 0},
                 {"M > " + kImuLine}},
        TextCase{{"ThreeOriLinesInOneChunk",
                 {"$ORI,1,0,0\r\n$ORI,2,0,0\r\n$ORI,3,0,0\r\n"},
                 {1, 2, 3}, {}, 0, 3},
                 {"M > $ORI,1,0,0\r\n$ORI,2,0,0\r\n$ORI,3,0,0\r\n"}, false},
        TextCase{{"LinesAndTheirTailsInOrder",
                 {"$ORI,1,0,0\r\n" + kImuLine.substr(0, 9), kImuLine.substr(9) + "$ORI,2,0,0\r\n$OR", "I,3,0,0\r\n"},
                 {1, 2, 3}, {0.01}, 0, 2},
                 {"M > $ORI,1,0,0\r\n", "M > " + kImuLine + "$ORI,2,0,0\r\n", "M > $ORI,3,0,0\r\n"}},
        TextCase{{"GarbageBeforeTheFirstDollar",
                 {"0.98,25.5\r\n$ORI,1,2,3\r\n"}, {1}, {}, 1, 1}, {"M > 0.98,25.5\r\n$ORI,1,2,3\r\n"}, false},
        // A whole line after noise or after a cut line's tail is kept.
        TextCase{{"NoiseGluedBeforeALine", {"$ORI,1,0,0\r\n\x8f\x01z$ORI,2,0,0\r\n"}, {1, 2}, {}, 1, 2},
                 {"M > $ORI,1,0,0\r\n\x8f\x01z$ORI,2,0,0\r\n"}, false},
        TextCase{{"CutLineGluedToTheNext", {"$ORI,1,0,0\r\n$IMU,0.1,0.2$ORI,2,0,0\r\n"}, {1, 2}, {}, 1, 1},
                 {"M > $ORI,1,0,0\r\n$IMU,0.1,0.2$ORI,2,0,0\r\n"}},
        TextCase{{"BadNumberInTheMiddleLineOfThree",
                 {"$ORI,1,0,0\r\n$ORI,2,0x,0\r\n$ORI,3,0,0\r\n"}, {1, 3}, {}, 1, 2},
                 {"M > $ORI,1,0,0\r\n$ORI,2,0x,0\r\n$ORI,3,0,0\r\n"}, false},
        TextCase{{"TooFewFields", {"$IMU,1,2,3\r\n$ORI,4,5,6\r\n"}, {4}, {}, 1, 0},
                 {"M > $IMU,1,2,3\r\n$ORI,4,5,6\r\n"}},
        TextCase{{"EmptyField", {"$ORI,1,,3\r\n"}, {}, {}, 1, 0}, {"M > $ORI,1,,3\r\n"}},
        TextCase{{"UnknownLineType", {"$0RI,1,2,3\r\n"}, {}, {}, 1, 0}, {"M > $0RI,1,2,3\r\n"}},
        TextCase{{"TwoBadLinesOneErrorLine", {"$ORI,a,0,0\r\n$ORI,b,0,0\r\n"}, {}, {}, 1, 0},
                 {"M > $ORI,a,0,0\r\n$ORI,b,0,0\r\n"}},
        TextCase{{"OneErrorLinePerDamagedChunk", {"x\r\n", "$ORI,1,0,0\r\n", "y\r\n"}, {1}, {}, 2, 1},
                 {"M > x\r\n", "M > $ORI,1,0,0\r\n", "M > y\r\n"}, false},
        TextCase{{"ReplyToATypedCommandIsNotDamage",
                 {"$ID,ZIRN-Motion-T16,1.2,000123\r\n$ORI,1,0,0\r\n"}, {1}, {}, 0, 1},
                 {"M > $ID,ZIRN-Motion-T16,1.2,000123\r\n$ORI,1,0,0\r\n"}, false},
        TextCase{{"UnfinishedLineWaitsSilently", {"$ORI,1,2"}, {}, {}, 0, 0}, {}},
        TextCase{{"BlankLinesAndSpacesAroundNumbers", {"\r\n$ORI, 1e1 ,-2.5E-1,+3 \r\n"}, {10}, {}, 0, 1},
                 {"M > \r\n$ORI, 1e1 ,-2.5E-1,+3 \r\n"}, false},
        TextCase{{"RunawayTailIsDroppedAndTheStreamRecovers",
                 {"$" + std::string(1100, '7'), "$ORI,1,0,0\r\n"}, {1}, {}, 1, 1}, {"M > $ORI,1,0,0\r\n"}, false},
        TextCase{{"ImuOnlyModelLeavesTheAttitudeListsEmpty",
                 {"42\r\n" + kImuLine.substr(0, 12), kImuLine.substr(12) + kImuLine + "$IMU,1"}, {}, {0.01, 0.01},
                 1, 1}, {"M > 42\r\n", "M > " + kImuLine + kImuLine}},
        TextCase{{"WithTheImuOutputOffEachOriLineIsASample",
                 {"$ORI,1,0,0\r\n$ORI,2,0,0\r\n"}, {1, 2}, {}, 0, 2}, {"M > $ORI,1,0,0\r\n$ORI,2,0,0\r\n"}, false}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(TextFrameDecoder, EveryLineTypeStoresItsFieldsAsSent) {
  AppState state;
  StreamDecoder decoder;
  // Without this the lists would still hold their start-up value, and the checks for a single
  // value at the end would fail.
  state.samples.resetRollingLists();
  const DecodedBatch result = decodeText(
      state, decoder,
      "$ORI,1.5,-2.5,10.5\r\n"
      "$IMU,0.1,-0.2,0.3,120,-80,410,0.01,-0.02,0.98,25.5,99\r\n"
      "$ROT,1,2,3,4,5,6,7,8,9\r\n"
      "$QUAT,1,0,0,0\r\n"
      "$DQ,0.5,0.25,-0.125,1e-3\r\n"
      "$DV,0.1234567,-2,3\r\n");
  // The IMU line has an eleventh number, 99. Extra fields are ignored and are not damage, while
  // too few fields are.
  EXPECT_EQ(result.error_runs, 0);
  // With IMU and ORI enabled, ORI and IMU make an instant; the types beyond
  // wait in the next one for an IMU or ORI line.
  ASSERT_EQ(result.samples.size(), 1u);
  EXPECT_TRUE(result.samples[0].values.attitude && result.samples[0].values.imu);
  // One entry per line, including the four types whose instant is still open: values are handed on
  // without waiting for the sample.
  EXPECT_EQ(result.decoded.size(), 6u);

  EXPECT_EQ((std::vector<double>{state.samples.roll, state.samples.pitch, state.samples.yaw}), (std::vector<double>{1.5, -2.5, 10.5}));
  EXPECT_EQ((std::vector<double>{state.samples.gyro_x, state.samples.gyro_y, state.samples.gyro_z, state.samples.mag_x, state.samples.mag_y, state.samples.mag_z,
                                 state.samples.acc_x, state.samples.acc_y, state.samples.acc_z, state.samples.temperature}),
            (std::vector<double>{0.1, -0.2, 0.3, 120, -80, 410, 0.01, -0.02, 0.98, 25.5}));
  // The nine numbers fill the matrix row by row.
  EXPECT_EQ(state.samples.ROT_matrix_data, (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
  EXPECT_EQ((std::vector<double>{state.samples.dq_w, state.samples.dq_x, state.samples.dq_y, state.samples.dq_z}),
            (std::vector<double>{0.5, 0.25, -0.125, 0.001}));
  // 0.1234567 has to match as a double, so the number must not pass through a float on the way.
  EXPECT_EQ((std::vector<double>{state.samples.dv_x, state.samples.dv_y, state.samples.dv_z}), (std::vector<double>{0.1234567, -2, 3}));

  EXPECT_EQ(state.samples.pitch_data_list.toVector(), std::vector<double>{-2.5});
  EXPECT_EQ(state.samples.gyroY_data_list.toVector(), std::vector<double>{-0.2});
  EXPECT_EQ(state.samples.magX_data_list.toVector(), std::vector<double>{120});
  EXPECT_EQ(state.samples.accZ_data_list.toVector(), std::vector<double>{0.98});
  EXPECT_EQ(state.samples.temperature_data_list.toVector(), std::vector<double>{25.5});
}

// The lines of an instant make one sample whichever type the sensor sends
// first, and a row of the log pairs the attitude with its own measurements.
TEST(TextFrameDecoder, AnInstantIsItsLinesInEitherOrder) {
  // Runs the same stream in both orders, as the decoder is not told which type comes first.
  for (const bool ori_first : {true, false}) {
    AppState state;
    StreamDecoder decoder;
    // The same n goes into roll and into the x acceleration, so a sample made of lines from two
    // instants shows up as unequal values.
    const auto instant = [&](int n) {
      const std::string ori = "$ORI," + std::to_string(n) + ",0,0\r\n";
      const std::string imu = "$IMU,0,0,0,0,0,0," + std::to_string(n) + ",0,1,25\r\n";
      return ori_first ? ori + imu : imu + ori;
    };
    // The first 20 characters of instant 3 end inside its IMU line in both orders. With ORI first,
    // the 12 characters of the ORI line are complete and 8 of the IMU line follow; with IMU first,
    // the cut comes after "3,0".
    const DecodedBatch result = decodeText(state, decoder, instant(1) + instant(2) + instant(3).substr(0, 20));
    ASSERT_EQ(result.samples.size(), 2u) << ori_first;
    for (int i = 0; i < 2; ++i) {
      const SampleValues& values = result.samples[std::size_t(i)].values;
      ASSERT_TRUE(values.attitude && values.imu) << ori_first;
      EXPECT_EQ(values.attitude->roll, i + 1) << ori_first;
      EXPECT_EQ(values.imu->acc[0], i + 1) << ori_first;
    }
    // With ORI first, the ORI line of instant 3 was decoded in the previous call and waits there,
    // so this also checks pairing across chunks.
    const DecodedBatch rest = decodeText(state, decoder, instant(3).substr(20) + instant(4));
    ASSERT_EQ(rest.samples.size(), 2u) << ori_first;
    EXPECT_EQ(rest.samples[0].values.attitude->roll, rest.samples[0].values.imu->acc[0]) << ori_first;
    EXPECT_EQ(rest.samples[1].values.attitude->roll, 4) << ori_first;
  }
}

// The sensor writes an instant at once, so chunks begin with its first
// type. A damaged first line then leaves the rest of its instant on its own
// rather than pairing it with the next instant's first line from then on.
TEST(TextFrameDecoder, ADamagedLineDoesNotShiftThePairingOfTheInstantsAfter) {
  for (const bool ori_first : {true, false}) {
    AppState state;
    StreamDecoder decoder;
    const auto instant = [&](int n, bool damaged_first) {
      std::string ori = "$ORI," + std::to_string(n) + ",0,0\r\n";
      std::string imu = "$IMU,0,0,0,0,0,0," + std::to_string(n) + ",0,1,25\r\n";
      // Refers to whichever line is sent first, so the damage hits the line that opens the
      // instant.
      std::string& first = ori_first ? ori : imu;
      // Position 5 is the first character after "$ORI," or "$IMU,", so the first number becomes
      // unreadable and the line is dropped.
      if (damaged_first) first.replace(5, 1, "x");
      return ori_first ? ori + imu : imu + ori;
    };
    // Gathered over all ten calls, because an instant left open by one chunk can come out with a
    // later one.
    std::vector<Sample> samples;
    for (int n = 1; n <= 10; ++n) {
      // One whole instant per chunk, the sixth with a damaged first line. Its second line is left
      // alone, and must not be joined by the first line of instant 7.
      const DecodedBatch batch = decodeText(state, decoder, instant(n, n == 6));
      samples.insert(samples.end(), batch.samples.begin(), batch.samples.end());
    }
    int paired = 0;
    for (const Sample& sample : samples) {
      if (!sample.values.attitude || !sample.values.imu) continue;
      ++paired;
      EXPECT_EQ(sample.values.attitude->roll, sample.values.imu->acc[0]) << ori_first;
    }
    // Ten instants less the damaged one. If the pairing had shifted, the equality check above
    // would fail from instant 7 on.
    EXPECT_EQ(paired, 9) << ori_first;
  }
}

TEST(TextFrameDecoder, ADroppedLineLeavesItsLatestValuesAlone) {
  AppState state;
  StreamDecoder decoder;
  decodeText(state, decoder, "$IMU,1,2,3,4,5,6,7,8,9,10\r\n");
  // Both lines are bad: one has an unreadable last field, the other three numbers where QUAT needs
  // four. They share a chunk, so they count as one error run.
  const DecodedBatch result = decodeText(state, decoder, "$IMU,9,9,9,9,9,9,9,9,9,oops\r\n$QUAT,1,2,3\r\n");
  EXPECT_EQ(result.error_runs, 1);
  EXPECT_TRUE(result.decoded.empty());
  // Nine good numbers stood before the bad one, yet none was stored: a line is taken whole or not
  // at all.
  EXPECT_EQ(state.samples.gyro_x, 1.0);
  EXPECT_EQ(state.samples.temperature, 10.0);
  EXPECT_EQ(state.samples.gyroX_data_list.size(), 2u);  // the start-up 0.0 and one sample
}

TEST(TextFrameDecoder, TheTailWaitsInTheDecoderUntilItsLineEnds) {
  AppState state;
  StreamDecoder decoder;
  decodeText(state, decoder, "$ORI,1,0,0\r\n$ORI,2");
  // The finished first line is gone from the buffer; just the part after the last line end is
  // kept.
  EXPECT_EQ(decoder.text().unfinishedLine(), "$ORI,2");

  decodeText(state, decoder, ",0,0\r\n");
  EXPECT_EQ(decoder.text().unfinishedLine(), "");
  EXPECT_EQ(state.samples.roll, 2.0);
  // The received line comes before the error line it causes.
  decodeText(state, decoder, "bad\r\n");
  // Counted from the end, so the lines logged by the earlier chunks do not matter.
  const auto n = state.console.all.size();
  EXPECT_EQ(state.console.all[n - 2], "M > bad\r\n");
  EXPECT_EQ(state.console.all[n - 1], kCorrupted);
}

}  // namespace
}  // namespace zirn
