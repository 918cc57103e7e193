// The virtual sensor's side of the protocol: queries, settings, streaming,
// calibration replies, faults and counters, on an explicit clock.

#include "simulator/coefficient_block.h"
#include "simulator/sensor_stream_format.h"
#include "simulator/virtual_sensor.h"
#include "virtual_sensor_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace zirn::sim {
namespace {

using testing::ask;
using testing::fieldsOf;

// Differs from the default sensor in kind and serial number; the other options keep their
// defaults, so differing replies come from these two.
SensorOptions imuOnly() {
  SensorOptions o;
  o.kind = SensorKind::ImuOnly;
  o.serial_number = "ZM16KX00217";
  return o;
}

// One query to a fresh sensor. The reply is compared byte for byte, line end included.
struct QueryCase {
  SensorKind kind;
  std::string command;
  std::string reply;
  std::size_t read_size;  // what the host reads it with
};

// Readable test names: the command without its line end.
std::string shown(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A command made of nothing but line ends would otherwise be shown as an empty text.
  return text.empty() ? "line feed" : text;
}
// GoogleTest finds this through the argument's namespace, so it has to stay in the namespace of
// QueryCase. Without it, failures would show the raw bytes of the row.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << (c.kind == SensorKind::Ahrs ? "AHRS " : "IMU-only ") << shown(c.command);
}

class QueryReplies : public ::testing::TestWithParam<QueryCase> {};

// Builds a new sensor for each row, so no row depends on what an earlier one set.
TEST_P(QueryReplies, AnswerExactlyAndFitTheirRead) {
  const QueryCase& c = GetParam();
  VirtualSensor sensor(c.kind == SensorKind::Ahrs ? SensorOptions{} : imuOnly());
  const std::string reply = ask(sensor, c.command);
  EXPECT_EQ(reply, c.reply);
  EXPECT_LE(reply.size(), c.read_size);
}

INSTANTIATE_TEST_SUITE_P(
    VirtualSensor, QueryReplies,
    ::testing::Values(
        QueryCase{SensorKind::Ahrs, "$GETID\r\n", "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042\r\n", 60},
        QueryCase{SensorKind::ImuOnly, "$GETID\r\n", "$ID,ZIRN-Motion-T16-KX-M,1.4.2,ZM16KX00217\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$GETSTATEINFO\r\n", "$STATEINFO,51.2,LS,3,N,N,1,1,1\r\n", 60},
        QueryCase{SensorKind::ImuOnly, "$GETSTATEINFO\r\n", "$STATEINFO,51.2,LS,1,N,N,1,1,1\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$GETACCELRANGE\r\n", "$ACCELRANGE,60\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$GETGYRORANGE\r\n", "$GYRORANGE,4000\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$GETACCELPARAMS\r\n", "$ACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n", 600},
        QueryCase{SensorKind::Ahrs, "$GETODRINFO\r\n", "$ODRINFO,1024,20,20\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$GETCALINFO\r\n", "$CALINFO,0,0\r\n", 14},
        // Streaming commands and the host's link check get no answer.
        QueryCase{SensorKind::Ahrs, "$STOP\r\n", "", 1500}, QueryCase{SensorKind::Ahrs, "\n", "", 1},
        QueryCase{SensorKind::Ahrs, "$GETID,1\r\n", "$ERR\r\n", 60},
        QueryCase{SensorKind::Ahrs, "$getid\r\n", "$ERR\r\n", 60},
        QueryCase{SensorKind::Ahrs, "GETID\r\n", "$ERR\r\n", 60}));

// A setting followed by a query. The pair is needed because the reply alone would not prove that
// the value was stored, or that a refused one was not.
struct SettingCase {
  std::string command;
  std::string reply;
  std::string query;        // asked afterwards
  std::string query_reply;  // its answer
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.command; }

class SettingCommands : public ::testing::TestWithParam<SettingCase> {};

// Command and query go to the same sensor, in this order. The line ends are added here, so the
// rows leave them out.
TEST_P(SettingCommands, ChangeWhatTheNextQueryReports) {
  const SettingCase& c = GetParam();
  VirtualSensor sensor;
  EXPECT_EQ(ask(sensor, c.command + "\r\n"), c.reply);
  EXPECT_EQ(ask(sensor, c.query + "\r\n"), c.query_reply);
}

// What an untouched sensor reports. Rows with a refused command expect exactly this, so a setting
// changed halfway would show.
const std::string kFactoryState = "$STATEINFO,51.2,LS,3,N,N,1,1,1\r\n";

// Rates are 1024 over the divider in use: 1024 / 64 = 16, 1024 / 3 = 341.33 to two decimals, 1024
// / 40 = 25.6. $SETODR and $SETACCELPARAMS answer $OK, while the other accepted settings answer
// with their new value. Among the refused rows are values just past a limit, such as mask 64 after
// the accepted 63, values outside the range, such as divider 0 or 2048, and commands with too few
// arguments.
INSTANTIATE_TEST_SUITE_P(
    VirtualSensor, SettingCommands,
    ::testing::Values(
        SettingCase{"$SETODR,64,64", "$OK\r\n", "$GETSTATEINFO", "$STATEINFO,16,LS,3,N,N,1,1,1\r\n"},
        SettingCase{"$SETODR,3,3", "$OK\r\n", "$GETSTATEINFO", "$STATEINFO,341.33,LS,3,N,N,1,1,1\r\n"},
        // The first divider is the high-speed one, the second the low-speed.
        SettingCase{"$SETODR,1,40", "$OK\r\n", "$GETSTATEINFO", "$STATEINFO,25.6,LS,3,N,N,1,1,1\r\n"},
        SettingCase{"$SETODR,1,40", "$OK\r\n", "$GETODRINFO", "$ODRINFO,1024,1,40\r\n"},
        SettingCase{"$SETOUTCONF,1,3", "$OUTCONF,1,3\r\n", "$GETSTATEINFO", "$STATEINFO,51.2,HS,3,N,N,1,1,1\r\n"},
        SettingCase{"$SETOUTCONF,0,63", "$OUTCONF,0,63\r\n", "$GETSTATEINFO",
                    "$STATEINFO,51.2,LS,63,N,N,1,1,1\r\n"},
        SettingCase{"$SETMAGUSE,0", "$MAGUSE,0\r\n", "$GETSTATEINFO", "$STATEINFO,51.2,LS,3,N,N,0,1,1\r\n"},
        SettingCase{"$SETACCELUSE,0", "$ACCELUSE,0\r\n", "$GETSTATEINFO", "$STATEINFO,51.2,LS,3,N,N,1,0,1\r\n"},
        SettingCase{"$SETFILTERON,0", "$FILTERON,0\r\n", "$GETSTATEINFO", "$STATEINFO,51.2,LS,3,N,N,1,1,0\r\n"},
        SettingCase{"$SETACCELRANGE,15", "$ACCELRANGE,15\r\n", "$GETACCELRANGE", "$ACCELRANGE,15\r\n"},
        SettingCase{"$SETGYRORANGE,250", "$GYRORANGE,250\r\n", "$GETGYRORANGE", "$GYRORANGE,250\r\n"},
        SettingCase{"$SETACCELPARAMS,0.5,-0.25,0.0,1.0,1.5,0.99", "$OK\r\n", "$GETACCELPARAMS",
                    "$ACCELPARAMS,0.5,-0.25,0.0,1.0,1.5,0.99\r\n"},
        // The factory sensor keeps turning: its gyroscope calibration fails.
        SettingCase{"$GYCAL", "", "$GETSTATEINFO", "$STATEINFO,51.2,LS,3,N,N,1,1,1\r\n"},
        // Refused: an error reply and nothing changed.
        SettingCase{"$SETODR,0,0", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETODR,2048,20", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETODR,64", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETOUTCONF,2,3", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETOUTCONF,1,64", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETMAGUSE,2", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETFILTERON,x", "$ERR\r\n", "$GETSTATEINFO", kFactoryState},
        SettingCase{"$SETACCELRANGE,17", "$ERR\r\n", "$GETACCELRANGE", "$ACCELRANGE,60\r\n"},
        SettingCase{"$SETGYRORANGE,100", "$ERR\r\n", "$GETGYRORANGE", "$GYRORANGE,4000\r\n"},
        SettingCase{"$SETACCELPARAMS,1,2,3", "$ERR\r\n", "$GETACCELPARAMS",
                    "$ACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n"},
        SettingCase{"$SETACCELPARAMS,1,2,3,a,1,1", "$ERR\r\n", "$GETACCELPARAMS",
                    "$ACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n"}));

TEST(VirtualSensor, CommandSplitAcrossWritesIsAnsweredOnceComplete) {
  VirtualSensor sensor;
  EXPECT_EQ(ask(sensor, "$GETA"), "");
  // The carriage return alone does not complete the command; the sensor keeps the partial line
  // until the line feed comes.
  EXPECT_EQ(ask(sensor, "CCELRANGE\r"), "");
  EXPECT_EQ(ask(sensor, "\n"), "$ACCELRANGE,60\r\n");
  EXPECT_EQ(sensor.counters().commands_received, 1);
  // The line feed that ends a command belongs to it and must not be counted as a link check as
  // well.
  EXPECT_EQ(sensor.counters().line_feeds_received, 0);
}

TEST(VirtualSensor, LineFeedAloneIsCountedAsALinkCheckAndIgnored) {
  VirtualSensor sensor;
  EXPECT_EQ(ask(sensor, "\n\n"), "");
  EXPECT_EQ(ask(sensor, "$GETGYRORANGE\r\n"), "$GYRORANGE,4000\r\n");
  EXPECT_EQ(sensor.counters().line_feeds_received, 2);
  EXPECT_EQ(sensor.counters().commands_received, 1);
  // The history holds the command without its line end, and the lone line feeds leave no entry.
  EXPECT_EQ(sensor.counters().recent_commands, std::vector<std::string>{"$GETGYRORANGE"});
}

TEST(VirtualSensor, OverlongLineIsRefusedAndTheNextCommandWorks) {
  VirtualSensor sensor;
  // Exactly one error for the whole line: the surplus characters have to be dropped up to the line
  // end, or they would be taken for further commands and answered again.
  EXPECT_EQ(ask(sensor, "$" + std::string(1000, 'A') + "\r\n"), "$ERR\r\n");
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
}

TEST(VirtualSensor, StreamsAtTheDividedRateOnlyBetweenGoAndStop) {
  VirtualSensor sensor;
  ask(sensor, "$SETODR,64,64\r\n");
  // A full second passes before $GO, so a sensor that streamed from the start, or sent a backlog
  // on starting, would be caught.
  sensor.advanceTo(1.0);
  EXPECT_EQ(sensor.takeOutput(), "") << "silent before $GO";

  sensor.receive("$GO\r\n");
  sensor.advanceTo(3.0);  // two seconds at 1024 / 64 = 16 Hz
  const std::string text = sensor.takeOutput();
  const auto lines = testing::splitText(text, '\n');
  ASSERT_EQ(lines.size(), 64u);  // 32 samples of $IMU and $ORI
  EXPECT_EQ(sensor.counters().samples_sent, 32);
  // Mask 3 enables two line types, so they alternate with $IMU first. Both lines of a pair belong
  // to one sample, which is why 64 lines count as 32 samples.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 4), i % 2 ? "$ORI" : "$IMU");

  sensor.receive("$STOP\r\n");
  sensor.advanceTo(5.0);
  EXPECT_EQ(sensor.takeOutput(), "");
  EXPECT_EQ(sensor.counters().samples_sent, 32);

  // A second $GO while going does not restart the schedule.
  sensor.receive("$GO\r\n");
  // The first sample comes one period after $GO, so this point lies between the first and the
  // second. With the schedule kept, the second falls at 2/16 and the count reaches 34 by 2.2/16. A
  // restart here would move it to 2.5/16 and leave the count at 33.
  sensor.advanceTo(5.0 + 1.5 / 16);
  sensor.receive("$GO\r\n");
  sensor.advanceTo(5.0 + 2.2 / 16);
  EXPECT_EQ(sensor.counters().samples_sent, 34);
}

TEST(VirtualSensor, RatesFromOneToTheBaseRate) {
  // Includes both ends of the divider range and two values that do not divide four seconds evenly.
  // Divider 3 gives 4096 / 3 = 1365 whole samples and divider 20 gives 204, so the integer
  // division rounds down on purpose.
  for (int divider : {1, 3, 20, 1024}) {
    VirtualSensor sensor;
    const std::string d = std::to_string(divider);
    // Both dividers get the same value, so the result does not depend on the speed mode.
    ask(sensor, "$SETODR," + d + "," + d + "\r\n");
    sensor.receive("$GO\r\n");
    // Counts from the sensor's present time, because ask has already moved the clock.
    sensor.advanceTo(sensor.now() + 4.0);
    EXPECT_EQ(sensor.counters().samples_sent, 4 * 1024 / divider) << "divider " << divider;
  }
}

TEST(VirtualSensor, TextLinesHaveTheirFieldsInTypeOrder) {
  VirtualSensor sensor;
  ask(sensor, "$SETOUTCONF,0,63\r\n$GO\r\n");
  const auto samples = testing::collectTextSamples(sensor, 3);
  ASSERT_EQ(samples.size(), 3u);
  // The counts include the name itself: $IMU has 11 fields for ten values, and $ROT has 10 for the
  // nine elements of a matrix.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"$IMU", 11}, {"$ORI", 4}, {"$ROT", 10}, {"$QUAT", 5}, {"$DQ", 5}, {"$DV", 4}};
  for (const auto& s : samples) {
    ASSERT_EQ(s.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& line = s.lines[i];
      EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
      const auto f = fieldsOf(line);
      EXPECT_EQ(f[0], expected[i].first);
      ASSERT_EQ(f.size(), expected[i].second) << line;
      for (std::size_t k = 1; k < f.size(); ++k) {
        std::size_t used = 0;
        // stod stops at the first character it cannot use, so the length it consumed has to equal
        // the field's length. For "1.0x" it would consume 3 of 4 and fail the check. A field that
        // does not start with a number throws, which also fails the test.
        std::stod(f[k], &used);
        EXPECT_EQ(used, f[k].size()) << "not a number: " << f[k];
      }
    }
  }
}

// The reply repeats the full mask of 63, yet the stream leaves out the types that carry attitude.
// An accepted mask therefore does not tell a host what this model will send.
TEST(VirtualSensor, ImuOnlyModelStreamsNoAttitudeWhateverItIsTold) {
  VirtualSensor sensor(imuOnly());
  EXPECT_EQ(ask(sensor, "$SETOUTCONF,0,63\r\n"), "$OUTCONF,0,63\r\n");
  sensor.receive("$GO\r\n");
  for (const auto& s : testing::collectTextSamples(sensor, 5)) {
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(fieldsOf(s.lines[0])[0], "$IMU");
    EXPECT_EQ(fieldsOf(s.lines[1])[0], "$DQ");
    EXPECT_EQ(fieldsOf(s.lines[2])[0], "$DV");
  }
}

// The frame types are the numbers found in the packet, starting at 1. The size covers the whole
// packet with its two closing bytes.
struct PacketCase {
  SensorKind kind;
  int mask;
  std::vector<int> frame_types;
  std::size_t size;
};

void PrintTo(const PacketCase& c, std::ostream* os) {
  *os << (c.kind == SensorKind::Ahrs ? "AHRS" : "IMU-only") << " mask " << c.mask;
}

class BinaryPackets : public ::testing::TestWithParam<PacketCase> {};

// Walks through each packet frame by frame, so a wrong order, a wrong frame length or a misplaced
// ending shows at the position where it occurs.
TEST_P(BinaryPackets, HoldTheEnabledFramesInTypeOrderThenTwoBytes) {
  const PacketCase& c = GetParam();
  VirtualSensor sensor(c.kind == SensorKind::Ahrs ? SensorOptions{} : imuOnly());
  ask(sensor, "$SETOUTCONF,1," + std::to_string(c.mask) + "\r\n$GO\r\n");
  for (int n = 0; n < 3; ++n) {
    // Steps from one event to the next, so the output taken holds a single packet.
    sensor.advanceTo(sensor.nextEventTime());
    const std::string packet = sensor.takeOutput();
    ASSERT_EQ(packet.size(), c.size);
    // Checks the size functions against the bytes really sent. The mask is first reduced to what
    // the model can stream.
    EXPECT_EQ(std::size_t(packetSize(streamedMask(c.mask, c.kind))), c.size);
    std::size_t at = 0;
    for (int type : c.frame_types) {
      // A frame opens with its type as four bytes, lowest first. The initializer list keeps the
      // zero bytes, which a C string literal passed by pointer would cut off.
      EXPECT_EQ(packet.substr(at, 4), std::string({char(type), 0, 0, 0}));
      // frameSize counts types from 0 while the packet counts them from 1, hence the minus one.
      at += std::size_t(frameSize(type - 1));
    }
    EXPECT_EQ(packet.substr(at), "\r\n");
  }
}

// Bit n of the mask enables type n + 1, so mask 40 = 8 + 32 stands for types 4 and 6. Frames of
// types 1 to 6 take 44, 16, 40, 20, 20 and 16 bytes. Mask 3 thus gives 44 + 16 + 2 = 62, and the
// full mask gives 156 + 2 = 158. The IMU-only model drops types 2, 3 and 4, which leaves 44 + 20 +
// 16 + 2 = 82.
INSTANTIATE_TEST_SUITE_P(VirtualSensor, BinaryPackets,
                         ::testing::Values(PacketCase{SensorKind::Ahrs, 3, {1, 2}, 62},
                                           PacketCase{SensorKind::Ahrs, 1, {1}, 46},
                                           PacketCase{SensorKind::Ahrs, 2, {2}, 18},
                                           PacketCase{SensorKind::Ahrs, 40, {4, 6}, 38},
                                           PacketCase{SensorKind::Ahrs, 63, {1, 2, 3, 4, 5, 6}, 158},
                                           PacketCase{SensorKind::ImuOnly, 3, {1}, 46},
                                           PacketCase{SensorKind::ImuOnly, 63, {1, 5, 6}, 82}));

// Puts four bytes together, lowest first, whatever the byte order of the machine: 00 00 80 3F
// becomes 0x3F800000, which is 1.0. The cast to an unsigned byte matters where char is signed,
// since 0x80 would otherwise spread ones into the higher bits. The caller must leave four bytes
// from the given position.
float floatAt(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
  return std::bit_cast<float>(bits);
}

TEST(VirtualSensor, BinaryAndTextCarryTheSameMeasurements) {
  SensorOptions still;
  still.still = true;
  VirtualSensor text_sensor(still), binary_sensor(still);
  ask(text_sensor, "$GO\r\n");
  ask(binary_sensor, "$SETOUTCONF,1,3\r\n$GO\r\n");
  const auto text = testing::collectTextSamples(text_sensor, 1)[0];
  binary_sensor.advanceTo(binary_sensor.nextEventTime());
  const std::string packet = binary_sensor.takeOutput();
  ASSERT_EQ(packet.size(), 62u);
  // Same seed, same moment: same values, attitude in radians.
  EXPECT_NEAR(floatAt(packet, 4 + 24 + 8), text.acc.z(), 1e-5);
  // Past the 4-byte type, the field starts 12 bytes in and the acceleration 24 bytes in, so the
  // packet order has to be kept in mind when picking offsets.
  EXPECT_NEAR(floatAt(packet, 4 + 12), text.mag.x(), 0.01);
  // The second frame begins at byte 44 and its values at 48. Roll comes first and is sent in
  // radians, while the text line gives degrees.
  EXPECT_NEAR(floatAt(packet, 44 + 4) * 180.0 / 3.141592653589793, text.ori_degrees.x(), 1e-3);
}

TEST(VirtualSensor, NothingEnabledMeansNothingSent) {
  VirtualSensor sensor(imuOnly());
  // Mask 2 asks for attitude alone, which this model cannot send. With no frame left there must
  // not be a bare line end either, and the sample counter must stay at zero.
  ask(sensor, "$SETOUTCONF,1,2\r\n$GO\r\n");
  sensor.advanceTo(2.0);
  EXPECT_EQ(sensor.takeOutput(), "");
  EXPECT_EQ(sensor.counters().samples_sent, 0);
}

// Follows a whole calibration as a host performs it. Streaming is stopped first, so that the
// replies to the settings can be compared without sample lines in between.
TEST(VirtualSensor, MagneticCalibrationSequenceGetsTheRepliesItWaitsFor) {
  VirtualSensor sensor;
  EXPECT_EQ(ask(sensor, "$STOP\r\n"), "");
  EXPECT_EQ(ask(sensor, "$SETRAWDATA,1\r\n"), "$RAWDATA,1\r\n");
  EXPECT_EQ(ask(sensor, "$SETOUTCONF,0,1\r\n"), "$OUTCONF,0,1\r\n");
  EXPECT_EQ(ask(sensor, "$SETODR,64,64\r\n"), "$OK\r\n");
  EXPECT_EQ(ask(sensor, "$SETMAGUSE,1\r\n"), "$MAGUSE,1\r\n");
  sensor.receive("$GO\r\n");
  const auto samples = testing::collectTextSamples(sensor, 3);
  for (const auto& s : samples) {
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(fieldsOf(s.lines[0]).size(), 11u);
  }
  // The sample times have to show the new rate of 1024 / 64 = 16 Hz, not just its acknowledgement.
  EXPECT_NEAR(samples[1].t - samples[0].t, 1.0 / 16, 1e-9);

  // Command, block and closing line end arrive in three writes with time between them, so the
  // sensor has to remember across writes that it is waiting for the block.
  sensor.receive("$SETCALIBCOEFF\r\n");
  sensor.advanceTo(sensor.now() + 0.010);
  sensor.receive(packCoefficientBlock({}));
  sensor.advanceTo(sensor.now() + 0.001);
  sensor.receive("\r\n");
  sensor.advanceTo(sensor.now() + 0.1);
  // The stream is still running, so the reply stands somewhere among sample lines and is searched
  // for instead of compared.
  EXPECT_NE(sensor.takeOutput().find("$OK\r\n"), std::string::npos);
  // Its output is dropped, which clears the remaining samples before replies are compared exactly
  // again.
  ask(sensor, "$STOP\r\n");
  EXPECT_EQ(ask(sensor, "$SETRAWDATA,0\r\n", 0.2), "$RAWDATA,0\r\n");
  EXPECT_EQ(ask(sensor, "$SAVECAL\r\n"), "$OK\r\n");
  // The magnetometer now counts as calibrated, while the rate of 16 and the mask of 1 stay as set:
  // the sensor does not go back to the earlier configuration by itself.
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,16,LS,1,N,Y,1,1,1\r\n");
}

TEST(VirtualSensor, GyroscopeCalibrationIsConfirmedByCalInfo) {
  VirtualSensor sensor;
  // Needed before $GYCAL, since the calibration fails while the device turns. The command gives no
  // reply either way; the first field of $CALINFO tells the outcome.
  sensor.holdStill(true);
  EXPECT_EQ(ask(sensor, "$STOP\r\n"), "");
  EXPECT_EQ(ask(sensor, "$GYCAL\r\n"), "");
  const std::string confirmation = ask(sensor, "$GETCALINFO\r\n");
  EXPECT_EQ(confirmation, "$CALINFO,1,0\r\n");
  EXPECT_EQ(confirmation.size(), 14u);
  EXPECT_EQ(ask(sensor, "$SAVECAL\r\n"), "$OK\r\n");

  // Sent without collecting the reply, so its $OK is still waiting and comes out ahead of the
  // answer to the next query.
  sensor.receive("$SETCALIBCOEFF\r\n" + packCoefficientBlock({}) + "\r\n");
  EXPECT_EQ(ask(sensor, "$GETCALINFO\r\n"), "$OK\r\n$CALINFO,1,1\r\n");
}

TEST(VirtualSensor, CoefficientBlockIsReadAsRawBytesEvenWhenThemselvesLineEnds) {
  VirtualSensor sensor;
  MagCoefficients c;
  c.offset = {std::bit_cast<float>(0x420A0A0Du), 2.0, 3.0};  // bytes 0D 0A 0A 42
  // Lies in the packet as 24 0A 0D 0A, a dollar sign followed by line ends, which a sensor reading
  // by lines would take for the start and end of a command.
  c.matrix(0, 1) = std::bit_cast<float>(0x0A0D0A24u);
  const std::string block = packCoefficientBlock(c);
  // Makes sure the block really contains a line end; otherwise the test would pass without trying
  // the case it is meant for.
  ASSERT_NE(block.find("\r\n"), std::string::npos);
  // Splits the block after 20 bytes, so its length has to be counted across two writes.
  sensor.receive("$SETCALIBCOEFF\r\n" + block.substr(0, 20));
  sensor.advanceTo(0.01);
  sensor.receive(block.substr(20) + "\r\n");
  EXPECT_EQ(ask(sensor, ""), "$OK\r\n");
  // One command in all: nothing inside the block was taken for another one.
  EXPECT_EQ(sensor.counters().commands_received, 1);
  // The settings hold doubles while the block carries 32-bit floats, so the comparison is made
  // after rounding back to float.
  EXPECT_FLOAT_EQ(float(sensor.settings().mag_offset.x()), std::bit_cast<float>(0x420A0A0Du));
  EXPECT_FLOAT_EQ(float(sensor.settings().mag_matrix(0, 1)), std::bit_cast<float>(0x0A0D0A24u));
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
}

// A single bad element refuses the whole block. The matrix stays the identity, so none of the good
// elements were stored before the bad one was found.
TEST(VirtualSensor, CoefficientBlockWithANonNumberIsRefused) {
  VirtualSensor sensor;
  MagCoefficients c;
  c.matrix(1, 1) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ask(sensor, "$SETCALIBCOEFF\r\n" + packCoefficientBlock(c) + "\r\n"), "$ERR\r\n");
  EXPECT_FALSE(sensor.settings().mag_calibrated);
  EXPECT_EQ(sensor.settings().mag_matrix, Eigen::Matrix3d::Identity());
}

TEST(VirtualSensor, CoefficientBlockThatNeverCompletesIsGivenUp) {
  VirtualSensor sensor;
  sensor.receive("$SETCALIBCOEFF\r\n" + std::string(10, '\x01'));
  // One second without further bytes is enough for the sensor to give up. The query after it
  // proves that it reads commands again, instead of swallowing them as the rest of the block.
  EXPECT_EQ(ask(sensor, "", 1.0), "$ERR\r\n");
  EXPECT_FALSE(sensor.settings().mag_calibrated);
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
}

TEST(VirtualSensor, SaveCalKeepsSettingsThroughAPowerCycle) {
  VirtualSensor sensor;
  ask(sensor, "$SETMAGUSE,0\r\n$SETODR,64,64\r\n");
  // A power cycle brings back the stored settings, so changes made without $SAVECAL have to
  // disappear.
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), kFactoryState) << "unsaved settings are lost";

  // Held still so that $GYCAL succeeds; its result has to be stored along with the plain settings,
  // which shows as Y in the state below.
  sensor.holdStill(true);
  ask(sensor, "$SETMAGUSE,0\r\n$SETODR,64,64\r\n$GYCAL\r\n$SAVECAL\r\n");
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,16,LS,3,Y,N,0,1,1\r\n");
}

TEST(VirtualSensor, FactoryResetRestoresTheFactoryDefaults) {
  SensorOptions o;
  // The rate is reached through a whole divider of 1024, so 100 turns into 1024 / 10 = 102.4 in
  // the state below.
  o.rate_hz = 100.0;  // as if a user had saved it
  o.high_speed = true;
  VirtualSensor sensor(o);
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,102.4,HS,3,N,N,1,1,1\r\n");
  ask(sensor, "$SETACCELRANGE,15\r\n$SETACCELPARAMS,1,1,1,2,2,2\r\n$GYCAL\r\n");
  // The changed settings are saved before the reset, so the reset has to replace the stored copy
  // and not just the working one.
  sensor.receive("$SETCALIBCOEFF\r\n" + packCoefficientBlock({}) + "\r\n$SAVECAL\r\n$GO\r\n");
  // Three replies in order: the first two belong to the coefficient block and $SAVECAL, whose
  // output was not collected before.
  EXPECT_EQ(ask(sensor, "$FACTORYRESET\r\n"), "$OK\r\n$OK\r\n$OK\r\n");
  EXPECT_FALSE(sensor.streaming());
  // Shows that the defaults were stored as well: with the stored copy untouched, the changed
  // settings would come back here.
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), kFactoryState);
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
  EXPECT_EQ(ask(sensor, "$GETACCELPARAMS\r\n"), "$ACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n");
  EXPECT_EQ(sensor.settings().mag_matrix, Eigen::Matrix3d::Identity());
}

TEST(VirtualSensor, StreamingFromPowerUpWhenAsked) {
  SensorOptions o;
  o.streaming = true;
  VirtualSensor sensor(o);
  sensor.advanceTo(1.0);
  // One second at 51.2 Hz holds 51 whole periods.
  EXPECT_EQ(sensor.counters().samples_sent, 51);
  EXPECT_EQ(ask(sensor, "$STOP\r\n", 1.0).find("$IMU"), 0u) << "what was in flight still arrives";
  EXPECT_EQ(ask(sensor, "", 1.0), "");
}

// Faults

TEST(VirtualSensorFaults, UnplugSilencesTheSensorAtItsTime) {
  SensorOptions o;
  o.faults.unplug_after_s = 1.0;
  VirtualSensor sensor(o);
  sensor.receive("$GO\r\n");
  sensor.advanceTo(0.5);
  EXPECT_FALSE(sensor.unplugged());
  // The unplugging counts as an event of its own, so a caller that advances from event to event
  // does not step past it.
  EXPECT_LE(sensor.nextEventTime(), 1.0);
  sensor.advanceTo(3.0);
  EXPECT_TRUE(sensor.unplugged());
  // Just the samples of the first second were sent, though the clock ran on to three.
  EXPECT_EQ(sensor.counters().samples_sent, 51);
  sensor.takeOutput();
  EXPECT_EQ(ask(sensor, "$GETID\r\n", 1.0), "");
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
}

TEST(VirtualSensorFaults, GarbageComesBeforeTheBurst) {
  SensorOptions o;
  o.faults.garbage_probability = 1.0;
  VirtualSensor sensor(o);
  const std::string reply = ask(sensor, "$GETGYRORANGE\r\n");
  const std::string clean = "$GYRORANGE,4000\r\n";
  ASSERT_GT(reply.size(), clean.size());
  // The garbage is at least one byte and at most 12 long, and stands before the reply, which
  // itself arrives unharmed.
  EXPECT_LE(reply.size(), clean.size() + 12);
  EXPECT_EQ(reply.substr(reply.size() - clean.size()), clean);
}

TEST(VirtualSensorFaults, CutBurstsLeaveInTwoPartsTwoMillisecondsApart) {
  SensorOptions o;
  o.faults.cut_probability = 1.0;
  VirtualSensor sensor(o);
  const std::string clean = "$ACCELRANGE,60\r\n";
  // Waits less than the 2 ms gap, so it gets the first part alone. The second wait takes the total
  // to 3.5 ms, and both parts together must give the undamaged reply.
  const std::string first = ask(sensor, "$GETACCELRANGE\r\n", 0.0015);
  ASSERT_FALSE(first.empty());
  ASSERT_LT(first.size(), clean.size());
  EXPECT_EQ(first + ask(sensor, "", 0.002), clean);
}

TEST(VirtualSensorFaults, LateRepliesMissTheHundredMillisecondRead) {
  SensorOptions o;
  o.faults.late_reply_probability = 1.0;
  VirtualSensor sensor(o);
  EXPECT_EQ(ask(sensor, "$GETID\r\n", 0.1), "");
  // The second question gets the answer to the first. A host that pairs replies with commands by
  // order of reading would mistake one for the other here.
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n", 0.2), "$ID,ZIRN-Motion-T16,1.4.2,ZM16001042\r\n");
  EXPECT_EQ(ask(sensor, "", 0.3), "$ACCELRANGE,60\r\n");
}

TEST(VirtualSensorFaults, MissingRepliesNeverCome) {
  SensorOptions o;
  o.faults.missing_reply_probability = 1.0;
  VirtualSensor sensor(o);
  EXPECT_EQ(ask(sensor, "$GETID\r\n$SETMAGUSE,0\r\n", 2.0), "");
  // A host that gets no answer cannot conclude that nothing happened: the setting has changed
  // although no reply was sent.
  EXPECT_FALSE(sensor.settings().mag_use) << "the command still acts";
  EXPECT_EQ(sensor.counters().commands_received, 2);
  EXPECT_EQ(sensor.counters().replies_sent, 0);
}

TEST(VirtualSensorFaults, LongRepliesOverrunTheSixtyByteRead) {
  SensorOptions o;
  o.faults.long_replies = true;
  VirtualSensor sensor(o);
  const std::string reply = ask(sensor, "$GETSTATEINFO\r\n");
  EXPECT_GT(reply.size(), 60u);
  // The usual fields come first and unchanged, and the extra ones follow before the line end.
  // Searching backwards from position 0 tests just the beginning of the text.
  EXPECT_EQ(reply.rfind("$STATEINFO,51.2,LS,3,N,N,1,1,1,", 0), 0u);
  EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
  EXPECT_EQ(ask(sensor, "$SETMAGUSE,1\r\n"), "$MAGUSE,1\r\n") << "only query replies grow";
}

TEST(VirtualSensorFaults, AnotherModelName) {
  SensorOptions o;
  o.model_name = "ZIRN-Motion-T32";
  VirtualSensor sensor(o);
  EXPECT_EQ(fieldsOf(ask(sensor, "$GETID\r\n"))[1], "ZIRN-Motion-T32");
}

// Two sensors built alike must match in measurement noise and in the random faults, down to the
// byte. Other tests rely on this when they compare two sensors sample by sample.
TEST(VirtualSensorFaults, SameSeedSameBytes) {
  SensorOptions o;
  o.faults.garbage_probability = 0.3;
  o.faults.cut_probability = 0.3;
  VirtualSensor a(o), b(o);
  for (VirtualSensor* s : {&a, &b}) {
    s->receive("$GO\r\n");
    s->advanceTo(2.0);
  }
  EXPECT_EQ(a.takeOutput(), b.takeOutput());
}

// One faulty command, seen through two reading windows that follow each other. An answer in the
// second window means late, and none in either means withheld.
struct ReplyFaultCase {
  std::string name;
  ReplyFault fault;
  std::string command;
  std::string within_a_read;  // what a 100 ms read after the command gets
  std::string later;          // what comes in the second after that
  std::string query;          // asked afterwards, without faults
  std::string query_reply;
};

void PrintTo(const ReplyFaultCase& c, std::ostream* os) { *os << c.name; }

class ReplyFaults : public ::testing::TestWithParam<ReplyFaultCase> {};

TEST_P(ReplyFaults, HitOnlyTheChosenCommand) {
  const ReplyFaultCase& c = GetParam();
  VirtualSensor sensor;
  // Keeps the gyroscope calibration from failing by itself, so a failure in these rows comes from
  // the chosen fault.
  sensor.holdStill(true);
  SensorFaults faults;
  // Faults are looked up by the bare command name, so "$SETODR,64,64" is entered as "$SETODR".
  faults.reply_faults[fieldsOf(c.command)[0]] = c.fault;
  sensor.setFaults(faults);
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n") << "other commands are answered";
  EXPECT_EQ(ask(sensor, c.command + "\r\n", 0.1), c.within_a_read);
  EXPECT_EQ(ask(sensor, "", 1.0), c.later);
  // Must come before the query, because in some rows the query is the very command that the fault
  // was set for.
  sensor.setFaults({});
  EXPECT_EQ(ask(sensor, c.query + "\r\n"), c.query_reply);
}

// The kinds of fault differ in whether the command acts. A refused command changes nothing, so the
// factory state remains. A withheld or late reply leaves the command in force, so the query shows
// the new value.
INSTANTIATE_TEST_SUITE_P(
    VirtualSensorFaults, ReplyFaults,
    ::testing::Values(
        ReplyFaultCase{"RefusedRateChangesNothing", ReplyFault::Refuse, "$SETODR,64,64", "$ERR\r\n", "",
                       "$GETSTATEINFO", kFactoryState},
        ReplyFaultCase{"RefusedOutputConfiguration", ReplyFault::Refuse, "$SETOUTCONF,0,1", "$ERR\r\n", "",
                       "$GETSTATEINFO", kFactoryState},
        ReplyFaultCase{"RefusedMagnetometerUsage", ReplyFault::Refuse, "$SETMAGUSE,0", "$ERR\r\n", "",
                       "$GETSTATEINFO", kFactoryState},
        ReplyFaultCase{"WithheldCalInfoNeverComes", ReplyFault::Withhold, "$GETCALINFO", "", "", "$GETCALINFO",
                       "$CALINFO,0,0\r\n"},
        ReplyFaultCase{"WithheldReplyStillActs", ReplyFault::Withhold, "$SETMAGUSE,0", "", "", "$GETSTATEINFO",
                       "$STATEINFO,51.2,LS,3,N,N,0,1,1\r\n"},
        ReplyFaultCase{"LateReplyMissesTheRead", ReplyFault::Late, "$SETODR,64,64", "", "$OK\r\n", "$GETSTATEINFO",
                       "$STATEINFO,16,LS,3,N,N,1,1,1\r\n"},
        ReplyFaultCase{"LateCalInfo", ReplyFault::Late, "$GETCALINFO", "", "$CALINFO,0,0\r\n", "$GETCALINFO",
                       "$CALINFO,0,0\r\n"},
        ReplyFaultCase{"RefusedGyroscopeCalibration", ReplyFault::Refuse, "$GYCAL", "$ERR\r\n", "", "$GETCALINFO",
                       "$CALINFO,0,0\r\n"}));

TEST(VirtualSensorFaults, SplitReplyHalvesAreTheGapApart) {
  VirtualSensor sensor;
  SensorFaults faults;
  faults.reply_faults["$GETCALINFO"] = ReplyFault::Split;
  faults.split_gap_s = 0.02;
  sensor.setFaults(faults);
  // The 14-byte reply is cut into halves of seven. At 19 ms the gap of 20 ms is not over, and the
  // next wait reaches 24 ms, which brings the rest.
  EXPECT_EQ(ask(sensor, "$GETCALINFO\r\n", 0.019), "$CALINF");
  EXPECT_EQ(ask(sensor, "", 0.005), "O,0,0\r\n");
}

// The sensor has no way back across several commands. After the refused rate, raw data and mask 1
// stay in force next to the old divider of 20, and the host has to undo them.
TEST(VirtualSensorFaults, RejectedReconfigurationStepLeavesTheEarlierOnes) {
  VirtualSensor sensor;
  SensorFaults faults;
  faults.reply_faults["$SETODR"] = ReplyFault::Refuse;
  sensor.setFaults(faults);
  EXPECT_EQ(ask(sensor, "$STOP\r\n"), "");
  EXPECT_EQ(ask(sensor, "$SETRAWDATA,1\r\n"), "$RAWDATA,1\r\n");
  EXPECT_EQ(ask(sensor, "$SETOUTCONF,0,1\r\n"), "$OUTCONF,0,1\r\n");
  EXPECT_EQ(ask(sensor, "$SETODR,64,64\r\n"), "$ERR\r\n");
  EXPECT_TRUE(sensor.settings().raw_data);
  EXPECT_EQ(sensor.settings().output_mask, 1);
  EXPECT_EQ(sensor.settings().ls_divider, 20);
}

TEST(VirtualSensorFaults, SilentAfterGoFromTheNextGoUntilClearedOrPowerUp) {
  VirtualSensor sensor;
  SensorFaults faults;
  faults.silent_after_go = true;
  sensor.setFaults(faults);
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n") << "talks until $GO";
  EXPECT_FALSE(sensor.silenced());
  sensor.receive("$GO\r\n");
  // The silence begins with $GO itself, not with the setting of the fault, so no first sample gets
  // out.
  EXPECT_TRUE(sensor.silenced());
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n", 2.0), "") << "no stream and no replies";
  EXPECT_EQ(sensor.counters().samples_sent, 0);
  EXPECT_EQ(ask(sensor, "$SETMAGUSE,0\r\n"), "");
  EXPECT_FALSE(sensor.settings().mag_use) << "it still obeys";
  EXPECT_TRUE(sensor.streaming());

  sensor.setFaults({});  // the switch changed while it runs
  // The stream was running underneath the silence, so lines appear without another $GO, starting
  // with a whole one.
  EXPECT_EQ(ask(sensor, "", 0.1).substr(0, 4), "$IMU");

  sensor.setFaults(faults);
  sensor.powerCycle();
  EXPECT_FALSE(sensor.silenced());
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), "$ACCELRANGE,60\r\n");
}

TEST(VirtualSensorFaults, FrozenReadingsRepeatTheLastSampleUntilCleared) {
  VirtualSensor sensor;
  // With mask 1 a sample is a single line, which the comparison by line length further down
  // depends on.
  EXPECT_EQ(ask(sensor, "$SETOUTCONF,0,1\r\n"), "$OUTCONF,0,1\r\n");
  sensor.receive("$GO\r\n");
  const std::string moving = ask(sensor, "", 0.2);
  SensorFaults faults;
  faults.frozen_readings = true;
  sensor.setFaults(faults);
  const std::string frozen = ask(sensor, "", 0.5);
  // The last line sent before the fault was set, line end included, is the one that has to be
  // repeated.
  const std::string last_moving = moving.substr(moving.rfind("$IMU"));
  ASSERT_FALSE(frozen.empty());
  // Steps through the text by the length of that line. A line of another length would shift all
  // that follows and fail the comparison.
  for (std::size_t at = 0; at < frozen.size(); at += last_moving.size())
    EXPECT_EQ(frozen.substr(at, last_moving.size()), last_moving) << "the stream goes on, each line the same";
  sensor.setFaults({});
  const std::string thawed = ask(sensor, "", 0.2);
  EXPECT_NE(thawed.substr(0, last_moving.size()), last_moving);
}

// Keeps apart a sensor built motionless, one held at the moment of calibration, and one held
// earlier but let go again, because just the state at $GYCAL may count.
struct GyroCalibrationCase {
  std::string name;
  bool still_sensor;     // made to lie still
  bool held;             // held still by the test at $GYCAL
  bool released_before;  // held, then let go before $GYCAL
  std::string cal_info;
};

void PrintTo(const GyroCalibrationCase& c, std::ostream* os) { *os << c.name; }

class GyroCalibration : public ::testing::TestWithParam<GyroCalibrationCase> {};

TEST_P(GyroCalibration, SucceedsOnlyWhileTheDeviceLiesStill) {
  const GyroCalibrationCase& c = GetParam();
  SensorOptions o;
  o.still = c.still_sensor;
  VirtualSensor sensor(o);
  sensor.advanceTo(3.0);
  // The clock is moved before and after the hold, so in the last row the device has been still for
  // a full second and is turning again when $GYCAL arrives.
  if (c.held || c.released_before) sensor.holdStill(true);
  sensor.advanceTo(4.0);
  if (c.released_before) sensor.holdStill(false);
  EXPECT_EQ(ask(sensor, "$STOP\r\n$GYCAL\r\n"), "");
  EXPECT_EQ(ask(sensor, "$GETCALINFO\r\n"), c.cal_info);
  // The stored bias estimate has to agree with the report: zero exactly when $CALINFO denies the
  // calibration.
  EXPECT_EQ(sensor.settings().gyro_bias_estimate.isZero(), c.cal_info == "$CALINFO,0,0\r\n");
}

// The third and fourth rows both hold the device for a second; they differ in whether it is let go
// before $GYCAL, and that alone decides the outcome.
INSTANTIATE_TEST_SUITE_P(VirtualSensor, GyroCalibration,
                         ::testing::Values(GyroCalibrationCase{"Turning", false, false, false, "$CALINFO,0,0\r\n"},
                                           GyroCalibrationCase{"StillSensor", true, false, false, "$CALINFO,1,0\r\n"},
                                           GyroCalibrationCase{"HeldStill", false, true, false, "$CALINFO,1,0\r\n"},
                                           GyroCalibrationCase{"LetGoFirst", false, false, true, "$CALINFO,0,0\r\n"}));

TEST(VirtualSensor, AFailedGyroscopeCalibrationUndoesAnEarlierSuccess) {
  VirtualSensor sensor;
  sensor.holdStill(true);
  ask(sensor, "$GYCAL\r\n");
  EXPECT_EQ(ask(sensor, "$GETCALINFO\r\n"), "$CALINFO,1,0\r\n");
  sensor.holdStill(false);
  // Fails because the device turns again. The earlier result must not go on being reported, so a
  // host sees the outcome of the latest attempt.
  ask(sensor, "$GYCAL\r\n");
  EXPECT_EQ(ask(sensor, "$GETCALINFO\r\n"), "$CALINFO,0,0\r\n");
}

TEST(VirtualSensor, HeldStillTheDeviceKeepsItsPoseAndTurnsOnFromIt) {
  VirtualSensor sensor;
  sensor.advanceTo(2.0);
  const Pose at_hold = sensor.motion().at(2.0);
  sensor.holdStill(true);
  sensor.advanceTo(7.0);
  const Pose held = sensor.motion().at(7.0);
  EXPECT_TRUE(held.body_to_world.isApprox(at_hold.body_to_world));
  // Holding has to stop the reported rate as well as the pose, or the gyroscope would show a turn
  // that the attitude does not make.
  EXPECT_TRUE(held.rate_body.isZero());
  sensor.holdStill(false);
  // Asks for the same moment as before the release. Were the five held seconds made up for at
  // once, the pose would leap ahead here.
  EXPECT_TRUE(sensor.motion().at(7.0).body_to_world.isApprox(at_hold.body_to_world)) << "no jump on release";
  EXPECT_GT(sensor.motion().at(8.0).rate_body.norm(), 0.1);
}

TEST(VirtualSensor, UnlistenedOutputIsCountedButNotKept) {
  VirtualSensor sensor;
  sensor.receive("$GO\r\n$GETID\r\n");
  sensor.advanceTo(3600.0, false);
  // 3600 seconds at 51.2 Hz. The samples are counted although none of their text is kept, and the
  // reply to $GETID is dropped with them.
  EXPECT_EQ(sensor.counters().samples_sent, 184320);
  EXPECT_EQ(sensor.takeOutput(), "");
  // One and a half periods later a single further sample is due, which makes two lines, $IMU and
  // $ORI.
  sensor.advanceTo(3600.0 + 1.5 / 51.2);
  EXPECT_EQ(testing::splitText(sensor.takeOutput(), '\n').size(), 2u) << "the stream goes on";
}

}  // namespace
}  // namespace zirn::sim
