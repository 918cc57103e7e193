// The calibration workflows' logic without a port: the accelerometer
// parameter inputs, the gyroscope countdown and confirmation, the magnetic
// calibration's reply checks and sample collection, and the field spread.

#include <gtest/gtest.h>

#include "calibration/accel_parameter_input.h"
#include "calibration/field_spread.h"
#include "calibration/gyro_calibration_check.h"
#include "calibration/magnetic_collection.h"
#include "simulated_calibration_samples.h"

namespace zirn {
namespace {

// The filter looks at the whole text and changes only particular ones. Doubled signs or dots
// collapse, a leading dot standing alone gains its zero, and a number beyond the range becomes the
// bound itself, so "1000.5" loses its fraction as well. Anything else passes as it stands, whether
// "00012" or text that is no number, such as "1-2". "---" passes too, although "--" is cut to "-";
// typing key by key does not reach it, because the second sign has already been dropped.
TEST(AccelParameterRangeFilter, EveryRowOfItsTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"-", "-"},           {"--", "-"},        {"-.", "-0."},
      {"-..", "-0."},     {"-0..", "-0."},      {"-0.-", "-0."},    {".", "0."},
      {"..", "0."},       {"0..", "0."},        {"0.-", "0."},      {"1001", "1000"},
      {"1000.5", "1000"}, {"-1000.5", "-1000"}, {"-5000", "-1000"}, {"1000", "1000"},
      {"-1000", "-1000"}, {"1000.", "1000."},   {"12", "12"},       {".5", ".5"},
      {"5.", "5."},       {"-.5", "-.5"},       {"-0.", "-0."},     {"1-2", "1-2"},
      {"1.2.3", "1.2.3"}, {"---", "---"},       {"00012", "00012"}, {"999999999999", "1000"},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(clampAccelParameterText(text), result) << '"' << text << '"';
}

// The whole text has to read as one plain decimal number. Digits may be absent on one side of the
// dot but not on both, and an exponent, a leading blank or a second sign gives no number at all.
// An empty pair of braces stands for that missing result, which is distinct from 0.0.
TEST(AccelParameterInput, NumbersAsTheInputReadsThem) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"5", 5.0}, {".5", 0.5}, {"5.", 5.0},   {"-.5", -0.5}, {"-12.25", -12.25}, {"", {}},   {"-", {}},
      {".", {}},  {"1-2", {}}, {"1.2.3", {}}, {"--1", {}},   {"1e3", {}},        {" 1", {}},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(accelParameterNumber(text), number) << '"' << text << '"';
}

// Types the keys one after another, as the box sees each new text.
std::string typeKeys(AccelParameterInput& input, std::string_view keys) {
  // Each key is added to the text the input has already settled, not to the raw keys typed so far.
  // For "-1000.5" the dot is accepted as "-1000.", then the 5 makes "-1000.5", which is clamped
  // back to "-1000".
  for (char key : keys) input.edit(input.text() + key);
  return input.text();
}

TEST(AccelParameterInput, TypedKeysSettleAsTheDialogShowsThem) {
  struct Case {
    std::string keys;
    std::string text;
    double value;
  };
  // A text of "" or "-" counts as zero, while other text that is no number leaves the last value
  // alone. Typing "1-2" therefore ends at 1.0: the value is set by "1", and neither "1-" nor "1-2"
  // replaces it.
  const Case cases[] = {
      {"a1b2", "12", 12.0},     {"1001", "1000", 1000.0}, {"-1000.5", "-1000", -1000.0},
      {".", "0.", 0.0},         {"-.", "-0.", 0.0},       {"--", "-", 0.0},
      {"-", "-", 0.0},          {"2.5", "2.5", 2.5},      {"1-2", "1-2", 1.0},
      {"00012", "00012", 12.0}, {"x", "", 0.0},
  };
  for (const Case& c : cases) {
    // The starting value 7.0 differs from every expected one, so a case whose edits never reached
    // the value would fail.
    AccelParameterInput input("", 7.0);
    EXPECT_EQ(typeKeys(input, c.keys), c.text) << c.keys;
    EXPECT_EQ(input.value(), c.value) << c.keys;
  }
}

// Leaving the box rewrites the text from the stored value whatever the text is. Enter does so only
// when the text reads as a number, which is why "1.2.3" survives Enter and is replaced by "12.0"
// on leaving.
TEST(AccelParameterInput, LeavingOrEnterShowsTheCanonicalValue) {
  AccelParameterInput input(1.0);
  EXPECT_EQ(input.text(), "1.0");
  input.edit("");
  EXPECT_EQ(input.value(), 0.0) << "clearing means zero";
  input.leave();
  EXPECT_EQ(input.text(), "0.0");

  input.edit("5");
  input.enter();
  EXPECT_EQ(input.text(), "5.0");
  input.edit("00012");
  input.leave();
  EXPECT_EQ(input.text(), "12.0");

  input.edit("1.2.3");  // not a number: the value stays, Enter changes nothing
  EXPECT_EQ(input.value(), 12.0);
  input.enter();
  EXPECT_EQ(input.text(), "1.2.3");
  input.leave();
  EXPECT_EQ(input.text(), "12.0");

  // The small value is kept in full rather than rounded to zero, and is shown in exponent form,
  // although a typed exponent such as "1e3" does not read as a number.
  input.edit("0.0000001");
  input.leave();
  EXPECT_EQ(input.text(), "1e-7");

  input.edit("-.");  // minus zero is sent and shown as zero
  input.leave();
  EXPECT_EQ(input.text(), "0.0");
}

// The argument is the number of whole seconds already elapsed, and the text shows six minus that
// number. At second 6 the button reads "0s" and is still disabled; only from 7 on is it enabled,
// and then the countdown part of the text is gone.
TEST(GyroCountdown, SixDownToZeroThenEnabledAfterTheSeventhSecond) {
  const std::string shown[] = {"OK |  6s", "OK |  5s", "OK |  4s", "OK |  3s", "OK |  2s", "OK |  1s", "OK |  0s"};
  for (int second = 0; second < 7; ++second) {
    const CountdownButton b = countdownButton(second);
    EXPECT_FALSE(b.enabled) << second;
    EXPECT_EQ(b.text, shown[second]);
  }
  for (int second : {7, 8, 60}) {
    EXPECT_TRUE(countdownButton(second).enabled);
    EXPECT_EQ(countdownButton(second).text, "OK");
  }
}

// A confirmation is a complete line that begins with $CALINFO, carries exactly two values and ends
// in "\r\n". The first value must be 1, while the second may be 0 or 1. Reads may cut the line
// anywhere, so the check has to remember the unfinished part between calls.
TEST(CalInfoReplyCheck, ConfirmationsInWholeOrInPieces) {
  struct Case {
    std::string name;
    std::vector<std::string> reads;
    bool confirmed;
  };
  // The two noise cases differ only in the line end. Without it the reply is joined to the 200
  // noise characters and does not begin its line; with it the noise line is over and the reply is
  // judged afresh.
  const Case cases[] = {
      {"calibrated, magnetometer not", {"$CALINFO,1,0\r\n"}, true},
      {"both calibrated", {"$CALINFO,1,1\r\n"}, true},
      {"cut in two", {"$CALIN", "FO,1,1\r\n"}, true},
      {"cut before the line end", {"$CALINFO,1,0\r", "\n"}, true},
      {"in one-byte reads", {"$", "C", "A", "L", "I", "N", "F", "O", ",", "1", ",", "0", "\r", "\n"}, true},
      {"after the stream's last lines", {"$IMU,1,2,3\r\n$ORI,1,2", ",3\r\n$CALINFO,1,1\r\n"}, true},
      {"after empty reads", {"", "", "$CALINFO,1,1\r\n"}, true},
      {"gyroscope not calibrated", {"$CALINFO,0,1\r\n"}, false},
      {"no reply", {"", "", ""}, false},
      {"not finished", {"$CALINFO,1,1"}, false},
      {"without carriage return", {"$CALINFO,1,1\n"}, false},
      {"something before it on the line", {"x$CALINFO,1,1\r\n"}, false},
      {"more after it on the line", {"$CALINFO,1,1,0\r\n"}, false},
      {"after a long line of noise", {std::string(200, 'x'), "$CALINFO,1,1\r\n"}, false},
      {"after a long line of noise that ended", {std::string(200, 'x') + "\r\n", "$CALINFO,1,0\r\n"}, true},
  };
  for (const Case& c : cases) {
    CalInfoReplyCheck check;
    bool said = false;
    // Only the answer to the last read is kept, so a confirming case must list the read that
    // completes the reply last.
    for (const std::string& read : c.reads) said = check.feed(read);
    EXPECT_EQ(said, c.confirmed) << c.name;
    EXPECT_EQ(check.confirmed(), c.confirmed) << c.name;
  }
}

// The steps are compared in order, each with its command, the exact reply it waits for and the
// text reported when that reply fails. Three replies repeat the setting that was sent; the data
// rate step is answered by a bare "$OK", so its reply does not show which rate was taken.
TEST(MagneticReconfiguration, FourStepsWithTheirRepliesAndErrors) {
  const auto& steps = magneticReconfigurationSteps();
  // This stops the test on a wrong count, because the loop below indexes four steps without
  // checking.
  ASSERT_EQ(steps.size(), 4u);
  const std::string table[4][3] = {
      {"$SETRAWDATA,1\r\n", "$RAWDATA,1\r\n", "Kalman Filter Error.\r\n"},
      {"$SETOUTCONF,0,1\r\n", "$OUTCONF,0,1\r\n", "Output Configuration Error.\r\n"},
      {"$SETODR,64,64\r\n", "$OK\r\n", "Output Data Rate Error.\r\n"},
      {"$SETMAGUSE,1\r\n", "$MAGUSE,1\r\n", "Magnetometer Usage Error.\r\n"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].command, table[i][0]);
    EXPECT_EQ(steps[i].expected_reply, table[i][1]);
    EXPECT_EQ(steps[i].error, table[i][2]);
  }
}

// Once a line feed has arrived, only text equal to the whole expected reply matches, so an extra
// line, a leading blank or a missing carriage return is a mismatch. A mere beginning of the reply,
// even one ending in "\r", stays Incomplete so that the caller can go on reading.
TEST(MagneticReconfiguration, ReplyVerdicts) {
  const std::tuple<std::string, ReplyVerdict> cases[] = {
      {"$RAWDATA,1\r\n", ReplyVerdict::Match},
      {"$RAWDATA,1\r\n$IMU,1\r\n", ReplyVerdict::Mismatch},  // a second line after it
      {"$RAWDATA,0\r\n", ReplyVerdict::Mismatch},
      {"$ERR\r\n", ReplyVerdict::Mismatch},
      {" $RAWDATA,1\r\n", ReplyVerdict::Mismatch},
      {"$RAWDATA,1\n", ReplyVerdict::Mismatch},
      {"$RAWDA", ReplyVerdict::Incomplete},
      {"$RAWDATA,1\r", ReplyVerdict::Incomplete},
      {"", ReplyVerdict::Incomplete},  // nothing yet: a timeout turns it into a failure
  };
  for (const auto& [text, verdict] : cases) EXPECT_EQ(judgeReply(text, "$RAWDATA,1\r\n"), verdict) << text;
}

const std::string kImuLine = "$IMU,0.01,0.02,0.03,312.5,-80.25,41.0,0.01,-0.02,-0.99,24.5\r\n";

TEST(ImuLine, FieldsByPosition) {
  // The parser takes the line without its terminator. Values four to six after the name are
  // magnetic, seven to nine are acceleration and the tenth is temperature.
  const auto s = parseImuLine("$IMU,0.01,0.02,0.03,312.5,-80.25,41.0,0.01,-0.02,-0.99,24.5");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mag_x, 312.5);
  EXPECT_EQ(s->mag_y, -80.25);
  EXPECT_EQ(s->mag_z, 41.0);
  EXPECT_EQ(s->acc_x, 0.01);
  EXPECT_EQ(s->acc_y, -0.02);
  EXPECT_EQ(s->acc_z, -0.99);
  EXPECT_EQ(s->temperature, 24.5);
  // The refused lines have one value too few, a letter in place of a number, another name, a
  // longer name that starts the same, nothing at all, and no dollar sign.
  for (std::string bad : {"$IMU,1,2,3,4,5,6,7,8,9", "$IMU,1,2,3,4,x,6,7,8,9,10", "$ORI,1,2,3,4,5,6,7,8,9,10",
                          "$IMUX,1,2,3,4,5,6,7,8,9,10", "", "IMU,1,2,3,4,5,6,7,8,9,10"}) {
    EXPECT_FALSE(parseImuLine(bad)) << bad;
  }
}

// A call is opened with startCall, which returns true at once if an earlier read left a complete
// sample behind. Otherwise feed is called with each new read until it returns true, which closes
// the call.
TEST(ImuSampleReader, JoinsLinesAcrossReadsAndKeepsTheRest) {
  struct Case {
    std::string name;
    std::vector<std::string> reads;
    int samples;  // handed out by those reads, one call after another
  };
  // A sample counts only if its line begins with $IMU. Noise without a line end therefore swallows
  // the line that follows it, whereas a cut-off tail that has its own line end costs only itself.
  const Case cases[] = {
      {"one line", {kImuLine}, 1},
      {"split across two reads", {kImuLine.substr(0, 30), kImuLine.substr(30)}, 1},
      {"split between \\r and \\n", {kImuLine.substr(0, kImuLine.size() - 1), "\n"}, 1},
      {"two lines in one read", {kImuLine + kImuLine}, 2},
      {"a tail first, then a line", {"-0.99,24.5\r\n" + kImuLine}, 1},
      {"other lines only", {"$ORI,1,2,3\r\n", "$RAWDATA,1\r\n"}, 0},
      {"a line with a bad number", {"$IMU,1,2,3,4,x,6,7,8,9,10\r\n", kImuLine}, 1},
      {"noise without line ends", {std::string(2000, 'x'), kImuLine}, 0},
      {"noise, then a line end, then a line", {std::string(2000, 'x'), "\r\n" + kImuLine}, 1},
  };
  for (const Case& c : cases) {
    ImuSampleReader reader;
    int samples = 0;
    bool in_call = false;
    for (const std::string& read : c.reads) {
      if (!in_call) {
        if (reader.startCall()) ++samples;
        in_call = true;
      }
      // After a sample, calls are opened until one finds nothing buffered. That last call stays
      // open, so the next read is fed without another startCall. For two lines in one read, feed
      // hands out the first, startCall the second, and the third call waits.
      if (reader.feed(read)) {
        ++samples;
        while (reader.startCall()) ++samples;
      }
    }
    EXPECT_EQ(samples, c.samples) << c.name;
  }
}

// Empty reads and reads that hold only other lines count alike towards the limit. The hundredth
// leaves the call open and the next one ends it; opening a new call clears both the count and the
// flag.
TEST(ImuSampleReader, GivesUpAfterOneHundredAndOneReadsWithoutASample) {
  ImuSampleReader reader;
  reader.startCall();
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(reader.feed(i % 2 ? "" : "$ORI,1,2,3\r\n"));
    EXPECT_FALSE(reader.gaveUp()) << "after read " << i + 1;
  }
  EXPECT_FALSE(reader.feed(""));
  EXPECT_TRUE(reader.gaveUp());
  EXPECT_FALSE(reader.startCall());
  EXPECT_FALSE(reader.gaveUp()) << "a new call counts again";
  EXPECT_TRUE(reader.feed(kImuLine));
}

TEST(MagneticSampleCollection, FiveHundredCallsAtMost) {
  MagneticSampleCollection collection(0.0);
  double t = 0.0;
  // The bound of 600 only keeps the loop finite. The collection stops by itself after 500 reads,
  // at 31.25 seconds, and the steps of 0.0625 stay far below the silence limit.
  for (int i = 0; i < 600 && collection.running(); ++i) collection.feed(kImuLine, t += 0.0625);
  EXPECT_EQ(collection.end(), MagneticSampleCollection::End::AllCallsMade);
  EXPECT_EQ(collection.callsMade(), 500);
  EXPECT_EQ(collection.sampleCount(), 500);
  EXPECT_EQ(collection.samples().magX.size(), collection.samples().accZ.size());
  ASSERT_TRUE(collection.latest());
  EXPECT_EQ(collection.latest()->temperature, 24.5);
}

TEST(MagneticSampleCollection, ManyLinesInOneReadFillSeveralCallsButNeverPastFiveHundred) {
  MagneticSampleCollection collection(0.0);
  std::string many;
  for (int i = 0; i < 7; ++i) many += kImuLine;
  // Each read holds seven lines, so 71 reads give 497 samples. The next read supplies the last
  // three, and its other four lines must be left unused.
  for (int i = 0; i < 100 && collection.running(); ++i) collection.feed(many, 0.1 * i);
  EXPECT_EQ(collection.end(), MagneticSampleCollection::End::AllCallsMade);
  EXPECT_EQ(collection.sampleCount(), 500);
}

TEST(MagneticSampleCollection, CallsThatGiveUpAddNoSample) {
  MagneticSampleCollection collection(0.0);
  collection.feed(kImuLine, 0.01);
  // The first call took its sample from the read above. These 101 empty reads make the second call
  // give up, which counts as a call made but adds no sample. They span about a tenth of a second,
  // so silence cannot end the collection here.
  for (int i = 0; i < 101; ++i) collection.feed("", 0.02 + i * 0.001);
  EXPECT_EQ(collection.callsMade(), 2);
  EXPECT_EQ(collection.sampleCount(), 1);
  EXPECT_TRUE(collection.running());
}

// Silence is measured from the last sample, not from the last byte: the $ORI lines keep arriving
// and still do not hold it off. With steps of 0.011 seconds the end is overshot by at most one
// step, which fits the tolerance of 0.02.
TEST(MagneticSampleCollection, SilenceOfFiveSecondsEndsItEarly) {
  MagneticSampleCollection collection(10.0);
  double t = 10.0;
  for (int i = 0; i < 10; ++i) collection.feed(kImuLine, t += 0.0625);
  const double last = t;
  while (collection.running()) collection.feed("$ORI,1,2,3\r\n", t += 0.011);
  EXPECT_EQ(collection.end(), MagneticSampleCollection::End::Silent);
  EXPECT_NEAR(t - last, 5.0, 0.02);
  EXPECT_EQ(collection.sampleCount(), 10);
  EXPECT_LT(collection.callsMade(), 500);

  // Without a first sample, the silence is counted from the time given to the constructor.
  MagneticSampleCollection never(0.0);
  t = 0.0;
  while (never.running()) never.feed("", t += 0.011);
  EXPECT_EQ(never.end(), MagneticSampleCollection::End::Silent);
  EXPECT_NEAR(t, 5.0, 0.02);
  EXPECT_EQ(never.sampleCount(), 0);
}

TEST(MagneticSampleCollection, CancelEndsItAndLaterReadsAreIgnored) {
  MagneticSampleCollection collection(0.0);
  collection.feed(kImuLine, 0.1);
  collection.cancel();
  collection.feed(kImuLine, 0.2);
  EXPECT_EQ(collection.end(), MagneticSampleCollection::End::Cancelled);
  EXPECT_EQ(collection.sampleCount(), 1);
}

// The solution is applied to the samples it was computed from, so the two figures compare one data
// set before and after correction. The ratio is checked as well as the bounds: 10 and 2 percent
// are limits, not the expected values.
TEST(FieldSpread, TheSimulatedSensorBeforeAndAfterItsCalibration) {
  const CalibrationSamples samples = testing::simulatedSensorSamples(487);
  const auto solution = solveCalibration(samples.lists());
  ASSERT_TRUE(solution.ok()) << solution.error();
  const auto spread = fieldSpread(samples, solution.value());
  ASSERT_TRUE(spread);
  EXPECT_EQ(spread->samples, 487);
  EXPECT_GT(spread->before_percent, 10.0);
  EXPECT_LT(spread->after_percent, 2.0);
  EXPECT_GE(spread->before_percent / spread->after_percent, 5.0);

  const auto none = fieldSpread(samples, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity());
  ASSERT_TRUE(none);
  EXPECT_DOUBLE_EQ(none->before_percent, none->after_percent) << "the identity changes nothing";
}

TEST(FieldSpread, NoFigureWithoutSamplesOrWithNonNumbers) {
  EXPECT_FALSE(fieldSpread(CalibrationSamples{}, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity()));
  // One sample with no field has a mean length of zero, and a spread expressed as a percentage of
  // that mean has no value.
  CalibrationSamples zero{{0.0}, {0.0}, {0.0}, {0.0}, {0.0}, {1.0}};
  EXPECT_FALSE(fieldSpread(zero, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity())) << "mean zero";
  // The first list has two entries and the next two have one each, so the second sample cannot be
  // put together.
  CalibrationSamples unequal{{1.0, 2.0}, {1.0}, {1.0}, {}, {}, {}};
  EXPECT_FALSE(fieldSpread(unequal, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity()));
}

// Halves round up: 30.5 is shown as 31, where rounding to even would give 30. A small remainder
// such as 0.4 is shown as 0.
TEST(FieldSpread, TextInWholePercents) {
  EXPECT_EQ(fieldSpreadText({31.2, 2.4, 487}), "Field spread: 31 % \u2192 2 % over 487 samples");
  EXPECT_EQ(fieldSpreadText({30.5, 0.4, 12}), "Field spread: 31 % \u2192 0 % over 12 samples");
}

}  // namespace
}  // namespace zirn
