#include "serial/text_frame_decoder.h"
#include "state/app_state.h"

#include "../support/decoded_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirn {
namespace {

const std::string kImuLine = "$IMU,0.1,-0.2,0.3,120,-80,410,0.01,-0.02,0.98,25.5\r\n";
const std::string kCorrupted = "E > Data Corrupted!\r\n";

// Lines received after the initial blank.
std::vector<std::string> received(const AppState& state) {
  return {state.Console_data_received.begin() + 1, state.Console_data_received.end()};
}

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

struct TextCase : test::StreamCase {
  std::vector<std::string> console;  // "M > " lines
  bool imu_output = true;
};

// gtest prefers its own printer to one for the base.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextFrameDecoding : public testing::TestWithParam<TextCase> {};

TEST_P(TextFrameDecoding, DecodesEveryCompleteLineAndReportsOnlyDamage) {
  const TextCase& c = GetParam();
  AppState state;
  state.selected_output_data_types[0] = c.imu_output;
  EXPECT_EQ(test::decodeChunks(state, c.chunks, text_frame_decoder), c.expected());
  EXPECT_EQ(received(state), c.console);
  EXPECT_EQ(state.temperature_data_list.size(), c.acc_x.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFrameDecoding,
    testing::Values(
        TextCase{{"OriExample", {"$ORI,1.5,-2.5,10.5\r\n"}, {1.5}, {}, 0, 0}, {"M > $ORI,1.5,-2.5,10.5\r\n"}},
        TextCase{{"ImuLineOverTwoChunks", cutInto(kImuLine, {20}), {}, {0.01}, 0, 1}, {"M > " + kImuLine}},
        // The last cut falls between "\r" and "\n".
        TextCase{{"ImuLineOverFiveChunks", cutInto(kImuLine, {1, 4, 30, kImuLine.size() - 1}), {}, {0.01}, 0, 1},
                 {"M > " + kImuLine}},
        TextCase{{"ThreeOriLinesInOneChunk",
                 {"$ORI,1,0,0\r\n$ORI,2,0,0\r\n$ORI,3,0,0\r\n"},
                 {1, 2, 3}, {}, 0, 0},
                 {"M > $ORI,1,0,0\r\n$ORI,2,0,0\r\n$ORI,3,0,0\r\n"}},
        TextCase{{"LinesAndTheirTailsInOrder",
                 {"$ORI,1,0,0\r\n" + kImuLine.substr(0, 9), kImuLine.substr(9) + "$ORI,2,0,0\r\n$OR", "I,3,0,0\r\n"},
                 {1, 2, 3}, {0.01}, 0, 1},
                 {"M > $ORI,1,0,0\r\n", "M > " + kImuLine + "$ORI,2,0,0\r\n", "M > $ORI,3,0,0\r\n"}},
        TextCase{{"GarbageBeforeTheFirstDollar",
                 {"0.98,25.5\r\n$ORI,1,2,3\r\n"}, {1}, {}, 1, 0}, {"M > 0.98,25.5\r\n$ORI,1,2,3\r\n"}},
        TextCase{{"BadNumberInTheMiddleLineOfThree",
                 {"$ORI,1,0,0\r\n$ORI,2,0x,0\r\n$ORI,3,0,0\r\n"}, {1, 3}, {}, 1, 0},
                 {"M > $ORI,1,0,0\r\n$ORI,2,0x,0\r\n$ORI,3,0,0\r\n"}},
        TextCase{{"TooFewFields", {"$IMU,1,2,3\r\n$ORI,4,5,6\r\n"}, {4}, {}, 1, 0},
                 {"M > $IMU,1,2,3\r\n$ORI,4,5,6\r\n"}},
        TextCase{{"EmptyField", {"$ORI,1,,3\r\n"}, {}, {}, 1, 0}, {"M > $ORI,1,,3\r\n"}},
        TextCase{{"UnknownLineType", {"$0RI,1,2,3\r\n"}, {}, {}, 1, 0}, {"M > $0RI,1,2,3\r\n"}},
        TextCase{{"TwoBadLinesOneErrorLine", {"$ORI,a,0,0\r\n$ORI,b,0,0\r\n"}, {}, {}, 1, 0},
                 {"M > $ORI,a,0,0\r\n$ORI,b,0,0\r\n"}},
        TextCase{{"OneErrorLinePerDamagedChunk", {"x\r\n", "$ORI,1,0,0\r\n", "y\r\n"}, {1}, {}, 2, 0},
                 {"M > x\r\n", "M > $ORI,1,0,0\r\n", "M > y\r\n"}},
        TextCase{{"ReplyToATypedCommandIsNotDamage",
                 {"$ID,ZIRN-Motion-T16,1.2,000123\r\n$ORI,1,0,0\r\n"}, {1}, {}, 0, 0},
                 {"M > $ID,ZIRN-Motion-T16,1.2,000123\r\n$ORI,1,0,0\r\n"}},
        TextCase{{"UnfinishedLineWaitsSilently", {"$ORI,1,2"}, {}, {}, 0, 0}, {}},
        TextCase{{"BlankLinesAndSpacesAroundNumbers", {"\r\n$ORI, 1e1 ,-2.5E-1,+3 \r\n"}, {10}, {}, 0, 0},
                 {"M > \r\n$ORI, 1e1 ,-2.5E-1,+3 \r\n"}},
        TextCase{{"RunawayTailIsDroppedAndTheStreamRecovers",
                 {"$" + std::string(1100, '7'), "$ORI,1,0,0\r\n"}, {1}, {}, 1, 0}, {"M > $ORI,1,0,0\r\n"}},
        TextCase{{"ImuOnlyModelLeavesTheAttitudeListsEmpty",
                 {"42\r\n" + kImuLine.substr(0, 12), kImuLine.substr(12) + kImuLine + "$IMU,1"}, {}, {0.01, 0.01},
                 1, 2}, {"M > 42\r\n", "M > " + kImuLine + kImuLine}},
        TextCase{{"WithTheImuOutputOffEachOriLineIsASample",
                 {"$ORI,1,0,0\r\n$ORI,2,0,0\r\n"}, {1, 2}, {}, 0, 2}, {"M > $ORI,1,0,0\r\n$ORI,2,0,0\r\n"}, false}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(TextFrameDecoder, EveryLineTypeStoresItsFieldsAsSent) {
  AppState state;
  state.resetRollingLists();
  const auto result = text_frame_decoder(
      state,
      "$ORI,1.5,-2.5,10.5\r\n"
      "$IMU,0.1,-0.2,0.3,120,-80,410,0.01,-0.02,0.98,25.5,99\r\n"
      "$ROT,1,2,3,4,5,6,7,8,9\r\n"
      "$QUAT,1,0,0,0\r\n"
      "$DQ,0.5,0.25,-0.125,1e-3\r\n"
      "$DV,0.1234567,-2,3\r\n");
  EXPECT_FALSE(result.corrupted);
  EXPECT_EQ(result.samples, 1u);

  EXPECT_EQ((std::vector<double>{state.roll, state.pitch, state.yaw}), (std::vector<double>{1.5, -2.5, 10.5}));
  EXPECT_EQ((std::vector<double>{state.gyro_x, state.gyro_y, state.gyro_z, state.mag_x, state.mag_y, state.mag_z,
                                 state.acc_x, state.acc_y, state.acc_z, state.temperature}),
            (std::vector<double>{0.1, -0.2, 0.3, 120, -80, 410, 0.01, -0.02, 0.98, 25.5}));
  EXPECT_EQ(state.ROT_matrix_data, (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
  EXPECT_EQ((std::vector<double>{state.dq_w, state.dq_x, state.dq_y, state.dq_z}),
            (std::vector<double>{0.5, 0.25, -0.125, 0.001}));
  EXPECT_EQ((std::vector<double>{state.dv_x, state.dv_y, state.dv_z}), (std::vector<double>{0.1234567, -2, 3}));

  EXPECT_EQ(state.pitch_data_list.toVector(), std::vector<double>{-2.5});
  EXPECT_EQ(state.gyroY_data_list.toVector(), std::vector<double>{-0.2});
  EXPECT_EQ(state.magX_data_list.toVector(), std::vector<double>{120});
  EXPECT_EQ(state.accZ_data_list.toVector(), std::vector<double>{0.98});
  EXPECT_EQ(state.temperature_data_list.toVector(), std::vector<double>{25.5});
}

TEST(TextFrameDecoder, ADroppedLineLeavesItsLatestValuesAlone) {
  AppState state;
  text_frame_decoder(state, "$IMU,1,2,3,4,5,6,7,8,9,10\r\n");
  const auto result = text_frame_decoder(state, "$IMU,9,9,9,9,9,9,9,9,9,oops\r\n$QUAT,1,2,3\r\n");
  EXPECT_TRUE(result.corrupted);
  EXPECT_EQ(state.gyro_x, 1.0);
  EXPECT_EQ(state.temperature, 10.0);
  EXPECT_EQ(state.gyroX_data_list.size(), 2u);  // the start-up 0.0 and one sample
}

TEST(TextFrameDecoder, TheTailWaitsInRxTextUntilItsLineEnds) {
  AppState state;
  text_frame_decoder(state, "$ORI,1,0,0\r\n$ORI,2");
  EXPECT_EQ(state.rx_text, "$ORI,2");
  EXPECT_TRUE(state.rx_continue);
  EXPECT_FALSE(state.rx_complete);

  text_frame_decoder(state, ",0,0\r\n");
  EXPECT_EQ(state.rx_text, "");
  EXPECT_FALSE(state.rx_continue);
  EXPECT_TRUE(state.rx_complete);
  EXPECT_EQ(state.roll, 2.0);
  // The received line comes before the error line it causes.
  text_frame_decoder(state, "bad\r\n");
  const auto n = state.Console_data_all.size();
  EXPECT_EQ(state.Console_data_all[n - 2], "M > bad\r\n");
  EXPECT_EQ(state.Console_data_all[n - 1], kCorrupted);
}

}  // namespace
}  // namespace zirn
