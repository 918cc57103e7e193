// The virtual sensor through whole workflows, on its own clock: the settings
// dialog's Save lines, the magnetic calibration's collection and stored
// block, and the accelerometer parameters, each read back as a reconnect
// would.

#include <gtest/gtest.h>

#include <cmath>

#include "calibration/calibration_solver.h"
#include "calibration/field_spread.h"
#include "calibration/magnetic_collection.h"
#include "serial/settings_commands.h"
#include "settings/settings_save.h"
#include "settings_choices.h"
#include "simulator/sensor_stream_format.h"
#include "simulator/virtual_sensor.h"
#include "virtual_sensor_support.h"

namespace zirn::sim {
namespace {

using testing::ask;
using testing::fieldsOf;

// Sends lines 50 ms apart, as the settings sequence does.
void sendPaced(VirtualSensor& sensor, const std::vector<std::string>& lines) {
  // The replies are dropped here; whether a setting took effect is read back afterwards with
  // queries.
  for (const std::string& line : lines) ask(sensor, line, 0.05);
}

// One row of the table. An empty tags list selects the high-speed check, where each output must be
// packet_size bytes; otherwise each output is split into text lines and packet_size is not looked
// at.
struct SettingsRunCase {
  std::string name;
  SettingsChoice choice;
  std::string state_info;  // $GETSTATEINFO afterwards
  std::string accel_range, gyro_range;
  double rate_hz;                 // of the stream that follows
  std::vector<std::string> tags;  // text lines of one sample; empty at high speed
  std::size_t packet_size;        // at high speed
};

// GoogleTest finds this overload by argument type and prints the row's name when a case fails,
// instead of a dump of its bytes.
void PrintTo(const SettingsRunCase& c, std::ostream* os) { *os << c.name; }

class SettingsRun : public ::testing::TestWithParam<SettingsRunCase> {};

TEST_P(SettingsRun, TheSensorTakesEverySettingAndTheStreamFollows) {
  const SettingsRunCase& c = GetParam();
  VirtualSensor sensor;
  sendPaced(sensor, settingsSaveCommands(c.choice));
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), c.state_info);
  EXPECT_EQ(ask(sensor, "$GETACCELRANGE\r\n"), c.accel_range);
  EXPECT_EQ(ask(sensor, "$GETGYRORANGE\r\n"), c.gyro_range);

  sensor.receive("$GO\r\n");
  const double start = sensor.now();
  std::vector<double> times;
  // The clock jumps from event to event, so no real time passes. An event without output is not
  // counted as a sample.
  while (times.size() < 20) {
    sensor.advanceTo(sensor.nextEventTime());
    const std::string out = sensor.takeOutput();
    if (out.empty()) continue;
    times.push_back(sensor.now());
    if (c.tags.empty()) {
      EXPECT_EQ(out.size(), c.packet_size);
      continue;
    }
    const auto lines = testing::splitText(out, '\n');
    // Must stop the test on a mismatch, because the loop below indexes c.tags by line number and
    // extra lines would read past its end.
    ASSERT_EQ(lines.size(), c.tags.size()) << out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto f = fieldsOf(lines[i]);
      EXPECT_EQ(f[0], c.tags[i]);
      if (f[0] != "$IMU") continue;
      const Eigen::Vector3d gyro = testing::vectorAt(f, 1), acc = testing::vectorAt(f, 7);
      // The range is set in degrees per second but the stream is compared in radians per second: a
      // range of 125 gives a limit of about 2.18. Acceleration is compared in g directly.
      EXPECT_LE(gyro.cwiseAbs().maxCoeff(), c.choice.gyro_range_dps * 3.14159266 / 180.0);
      EXPECT_LE(acc.cwiseAbs().maxCoeff(), c.choice.accel_range_g);
    }
  }
  // Twenty outputs span twenty periods only if the first comes one full period after $GO. At
  // 1024/34 Hz the last one is due 0.6640625 s after the start.
  EXPECT_NEAR((times.back() - start) / double(times.size()), 1.0 / c.rate_hz, 1e-9);
}

SettingsChoice allTextTypes() {
  SettingsChoice c;
  c.rate_hz = 30.0;
  // Bits 1, 2, 4 and 5 are set, which is 54 in the $STATEINFO reply, and the stream then carries
  // four lines per sample.
  c.output_mask = 0b110110;
  c.accel_range_g = 30.0;
  c.gyro_range_dps = 2000.0;
  c.usage = {true, true, false};
  return c;
}

// Rates come out as 1024 divided by a whole number, so the 30 Hz asked for becomes 1024/34,
// reported as 30.12. The rows give the exact quotient for the stream, since the rounded figure
// would miss the 1e-9 tolerance on the period.
INSTANTIATE_TEST_SUITE_P(VirtualSensor, SettingsRun,
                         ::testing::Values(SettingsRunCase{"TheExample",
                                                           zirn::testing::exampleSettingsChoice(),
                                                           "$STATEINFO,51.2,HS,3,N,N,1,1,1\r\n",
                                                           "$ACCELRANGE,60\r\n",
                                                           "$GYRORANGE,4000\r\n",
                                                           51.2,
                                                           {},
                                                           62},
                                           SettingsRunCase{"EveryRowChanged",
                                                           zirn::testing::everyRowChangedChoice(),
                                                           "$STATEINFO,10.04,LS,1,N,N,0,1,1\r\n",
                                                           "$ACCELRANGE,15\r\n",
                                                           "$GYRORANGE,125\r\n",
                                                           1024.0 / 102,
                                                           {"$IMU"},
                                                           0},
                                           SettingsRunCase{"FilterOffAndOtherTypes",
                                                           allTextTypes(),
                                                           "$STATEINFO,30.12,LS,54,N,N,1,1,0\r\n",
                                                           "$ACCELRANGE,30\r\n",
                                                           "$GYRORANGE,2000\r\n",
                                                           1024.0 / 34,
                                                           {"$ORI", "$ROT", "$DQ", "$DV"},
                                                           0}));

TEST(VirtualSensorWorkflow, SettingsHoldThroughAPowerCycleOnlyOnceSaved) {
  VirtualSensor sensor;
  sendPaced(sensor, settingsSaveCommands(zirn::testing::everyRowChangedChoice()));
  sensor.powerCycle();
  // The unsaved choice is gone after the power cycle, so the whole sequence has to be sent again
  // before it can be saved.
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,51.2,LS,3,N,N,1,1,1\r\n");
  sendPaced(sensor, settingsSaveCommands(zirn::testing::everyRowChangedChoice()));
  ask(sensor, commands::saveCal());
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,10.04,LS,1,N,N,0,1,1\r\n");
  EXPECT_EQ(sensor.savedSettings().accel_range_g, 15);
}

// A zero offset and an identity matrix leave the samples as received, so this measures the field
// the sensor itself delivered. Without a result it returns NaN, which makes the final comparison
// fail.
double magnitudeSpread(const CalibrationSamples& s) {
  const auto spread = fieldSpread(s, Eigen::RowVector3d::Zero(), Eigen::Matrix3d::Identity());
  return spread ? spread->before_percent : NAN;
}

// The magnetic calibration's collection: 500 calls of 10 ms reads.
CalibrationSamples collect(VirtualSensor& sensor) {
  sensor.receive("$GO\r\n");
  MagneticSampleCollection collection(sensor.now());
  while (collection.running()) {
    sensor.advanceTo(sensor.now() + 0.010);
    collection.feed(sensor.takeOutput(), sensor.now());
  }
  EXPECT_EQ(collection.end(), MagneticSampleCollection::End::AllCallsMade);
  // Streaming must end before the next query, or sample lines would be mixed into its reply.
  ask(sensor, "$STOP\r\n", 0.1);
  return collection.samples();
}

TEST(VirtualSensorWorkflow, StoredCoefficientBlockRemovesTheDistortionAfterAReconnect) {
  VirtualSensor sensor;
  ask(sensor, "$STOP\r\n", 0.1);
  for (const ReconfigurationStep& step : magneticReconfigurationSteps())
    ASSERT_EQ(judgeReply(ask(sensor, step.command, 0.1), step.expected_reply), ReplyVerdict::Match);
  const CalibrationSamples raw = collect(sensor);
  // The collection lasts 5 s, in which 16 Hz yields only about 80 samples, so 500 entries mean
  // that calls between two stream lines contribute one as well.
  ASSERT_EQ(raw.magX.size(), 500u) << "a sample on every call at 16 Hz";

  const auto solution = solveCalibration(raw.lists());
  ASSERT_TRUE(solution.ok()) << solution.error();
  sensor.receive(commands::setCalibCoeff());
  sensor.advanceTo(sensor.now() + 0.010);
  // The size is passed explicitly because the block may hold zero bytes, at which a plain C string
  // would end.
  sensor.receive(std::string(solution->block.constData(), std::size_t(solution->block.size())));
  sensor.advanceTo(sensor.now() + 0.001);
  // A bare line ending follows the block, and the $OK is read as the answer to the two together.
  EXPECT_EQ(ask(sensor, "\r\n", 0.1), "$OK\r\n");
  ask(sensor, "$STOP\r\n", 0.1);
  // Raw output is switched off before saving, so that the collection after the power cycle
  // receives corrected values.
  EXPECT_EQ(ask(sensor, commands::setRawData(false), 0.1), "$RAWDATA,0\r\n");
  EXPECT_EQ(ask(sensor, commands::saveCal(), 0.1), "$OK\r\n");

  // What the test can read back: the stored block, as the sensor keeps it.
  const SensorSettings& saved = sensor.savedSettings();
  EXPECT_TRUE(saved.mag_calibrated);
  EXPECT_TRUE(saved.mag_matrix.isApprox(solution->alignment.matrix, 1e-6));
  EXPECT_TRUE(saved.mag_offset.transpose().isApprox(solution->mag.offset, 1e-6));

  sensor.powerCycle();  // the user reconnects
  // The sixth field is now Y, where the uncalibrated sensors above report N. The 16 Hz rate
  // survived too, as it was saved along with the block.
  EXPECT_EQ(ask(sensor, "$GETSTATEINFO\r\n"), "$STATEINFO,16,LS,1,N,Y,1,1,1\r\n");
  const CalibrationSamples calibrated = collect(sensor);
  const double before = magnitudeSpread(raw), after = magnitudeSpread(calibrated);
  std::cout << "field spread " << before << " % -> " << after << " %\n";
  // Both spreads are taken without any correction on this side, so the gain is the sensor's own:
  // 10 % before must become 2 % or less.
  EXPECT_GE(before / after, 5.0);
}

TEST(VirtualSensorWorkflow, AccelerometerParametersAreStoredAndReportedAfterAReconnect) {
  VirtualSensor sensor;
  ask(sensor, commands::setAccelParams({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}), 0.1);
  // Overwrites the neutral set sent just before. The values mix signs, magnitudes and one small
  // enough to need an exponent.
  ask(sensor, commands::setAccelParams({0.5, -0.25, 1e-7, 1.5, 1000.0, -1000.0}), 0.1);
  EXPECT_EQ(ask(sensor, commands::saveCal(), 0.1), "$OK\r\n");
  const std::array<double, 6> expected{0.5, -0.25, 1e-7, 1.5, 1000.0, -1000.0};
  // Exact equality: each number must survive the trip through the command text without losing a
  // digit.
  EXPECT_EQ(sensor.savedSettings().accel_params, expected);
  sensor.powerCycle();
  EXPECT_EQ(ask(sensor, "$GETACCELPARAMS\r\n"), "$ACCELPARAMS,0.5,-0.25,1e-7,1.5,1000.0,-1000.0\r\n");
}

}  // namespace
}  // namespace zirn::sim
