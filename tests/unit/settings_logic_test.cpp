// The settings dialog's logic without widgets: the rate field, the usage
// interlocks, the output type bar, the Save sequence and the information text.

#include <gtest/gtest.h>

#include "settings/device_information.h"
#include "settings/output_type_selection.h"
#include "settings/rate_field.h"
#include "settings/settings_save.h"
#include "settings/usage_interlocks.h"
#include "settings_choices.h"

namespace zirn {
namespace {

// Everything but digits is dropped first, and the number left is then held to 1 to 51. So "4.8"
// becomes 48 and "-5" becomes 5. The text is replaced only when the value is out of range: "007"
// stays as typed, "00" turns into "1". The long row of nines does not fit in 64 bits and must
// still end at 51 instead of overflowing.
TEST(RateField, FilterKeepsDigitsAndClampsToOneToFiftyOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"60", "51"},
      {"0", "1"},
      {"00", "1"},
      {"51", "51"},
      {"52", "51"},
      {"1", "1"},
      {"50", "50"},
      {"abc", ""},
      {"5a", "5"},
      {"a5b0", "50"},
      {"-5", "5"},
      {"4.8", "48"},
      {" 7 ", "7"},
      {"007", "007"},
      {"1000", "51"},
      {"99999999999999999999999", "51"},
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(filterRateText(typed), kept) << '"' << typed << '"';
}

TEST(RateField, DividerAndLabelOfATypedRate) {
  struct Case {
    std::string typed;
    int divider;
    std::string label;
  };
  // The divider is 1024 / rate cut to a whole number, and the label follows from the divider, not
  // from the typed text. 50 gives 1024 / 50 = 20.48, so 20, and 1024 / 20 = 51.2 reads "51 Hz". 48
  // gives 21, and 1024 / 21 = 48.76 is cut to 48, not rounded to 49.
  const Case cases[] = {{"51", 20, "51 Hz"}, {"50", 20, "51 Hz"},  {"48", 21, "48 Hz"},
                        {"30", 34, "30 Hz"}, {"10", 102, "10 Hz"}, {"1", 1024, "1 Hz"}};
  for (const Case& c : cases) {
    RateField enter({});
    enter.enter(c.typed);
    EXPECT_EQ(enter.state().divider, c.divider) << c.typed;
    EXPECT_EQ(enter.state().label, c.label) << c.typed;
    // The rate stays as typed even where the label differs: for "50" it is 50.0 under the label
    // "51 Hz".
    EXPECT_EQ(enter.state().rate_hz, std::stod(c.typed));

    // The second way in: typing and then leaving the field must end with the same label as Enter.
    RateField tab({});
    tab.edit(c.typed);
    EXPECT_EQ(tab.state().label, "Set ODR") << "an edit leaves the label";
    tab.leave();
    EXPECT_EQ(tab.state().label, c.label) << c.typed;
  }
}

TEST(RateField, EditsChangeTheRateButNotTheLabelAndEmptyEnterPutsTheHintBack) {
  RateField field({51.0, 20, "51 Hz"});
  EXPECT_EQ(field.edit("3"), "3");
  EXPECT_EQ(field.edit("30"), "30");
  EXPECT_EQ(field.state().divider, 34);
  EXPECT_EQ(field.state().rate_hz, 30.0);
  EXPECT_EQ(field.state().label, "51 Hz");
  // The refused letter does not stop the edit. The "3" that is left becomes the new rate, which is
  // why 3.0 and not 30.0 is kept when the text is emptied next.
  EXPECT_EQ(field.edit("3x"), "3") << "letters refused";
  EXPECT_EQ(field.edit(""), "");
  EXPECT_EQ(field.state().rate_hz, 3.0) << "an empty text keeps the last rate";
  field.enter("");
  EXPECT_EQ(field.state().label, "Set ODR");
  // Leaving names the rate that was kept, even after Enter on an empty text: 1024 / 3 gives the
  // divider 341, and 1024 / 341 is just over 3.
  field.leave();
  EXPECT_EQ(field.state().label, "3 Hz");
}

// A default field shows the "Set ODR" hint but already holds a rate, and leaving it brings that
// rate out as the label.
TEST(RateField, LeavingWithoutTypingNamesTheStartingRate) {
  RateField field({});
  field.leave();
  EXPECT_EQ(field.state().label, "51 Hz");
}

// The usage values stand in the order magnetometer, accelerometer, filter. A refused click returns
// the state it was given. Switching the filter off needs both sensors on, and while it is off
// neither sensor can be switched off, so the filter and a sensor are never off together. Switching
// on is accepted in both rows that try it.
TEST(UsageInterlocks, FilterOffOnlyWithBothSensorsAndSensorsStayOnWhileFilterIsOff) {
  struct Case {
    SensorUsage before;
    UsageBox box;
    bool wanted;
    SensorUsage after;
  };
  const SensorUsage all{true, true, true};
  const Case cases[] = {
      {all, UsageBox::Filter, false, {true, true, false}},
      {all, UsageBox::Magnetometer, false, {false, true, true}},
      {all, UsageBox::Accelerometer, false, {true, false, true}},
      {{true, true, false}, UsageBox::Magnetometer, false, {true, true, false}},
      {{true, true, false}, UsageBox::Accelerometer, false, {true, true, false}},
      {{false, true, true}, UsageBox::Filter, false, {false, true, true}},
      {{true, false, true}, UsageBox::Filter, false, {true, false, true}},
      {{false, true, true}, UsageBox::Magnetometer, true, {true, true, true}},
      {{true, true, false}, UsageBox::Filter, true, {true, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clickUsageBox(c.before, c.box, c.wanted), c.after) << "box " << int(c.box) << " wanted " << c.wanted;
  }
  EXPECT_EQ(magnetometerUsageLabel(true), "True");
  EXPECT_EQ(magnetometerUsageLabel(false), "False");
}

// The pressed entry is flipped first, then mask and label are rebuilt from all six. Entry i counts
// as bit i: IMU, ORI and DV give 1 + 2 + 32 = 35. Each name in the label is followed by a blank,
// the last one too.
TEST(OutputTypeBar, PressFlipsOneEntryAndRebuildsMaskAndLabel) {
  struct Case {
    OutputTypeFlags before;
    int pressed;
    bool imu_only;
    OutputTypeFlags selected;
    int mask;
    std::string label;
    int warnings;
  };
  // On the IMU-only model, attitude entries that were already selected are cleared as well, not
  // just the pressed one. With the first four on and entry 4 pressed, ORI, ROT and QUAT go with
  // three warnings, and IMU and DQ remain: 1 + 16 = 17.
  const OutputTypeFlags imu_ori{true, true, false, false, false, false};
  const Case cases[] = {
      {imu_ori, 2, false, {true, true, true, false, false, false}, 7, "IMU ORI ROT ", 0},
      {imu_ori, 0, false, {false, true, false, false, false, false}, 2, "ORI ", 0},
      {imu_ori, 5, false, {true, true, false, false, false, true}, 35, "IMU ORI DV ", 0},
      {{true, true, true, true, true, false},
       5,
       false,
       {true, true, true, true, true, true},
       63,
       "IMU ORI ROT QUAT DQ DV ",
       0},
      {{true, false, false, false, false, false}, 0, false, {}, 0, "", 0},
      // The IMU-only model: attitude entries are refused, one warning each.
      {{true, false, false, false, false, false}, 1, true, {true, false, false, false, false, false}, 1, "IMU ", 1},
      {imu_ori, 0, true, {false, false, false, false, false, false}, 0, "", 1},
      {{true, true, true, true, false, false}, 4, true, {true, false, false, false, true, false}, 17, "IMU DQ ", 3},
      {{true, false, false, false, false, false}, 4, true, {true, false, false, false, true, false}, 17, "IMU DQ ", 0},
  };
  for (const Case& c : cases) {
    const OutputTypeSelection s = pressOutputType(c.before, c.pressed, c.imu_only);
    EXPECT_EQ(s.selected, c.selected) << "press " << c.pressed;
    EXPECT_EQ(s.mask, c.mask) << "press " << c.pressed;
    EXPECT_EQ(s.label, c.label) << "press " << c.pressed;
    EXPECT_EQ(s.warnings, c.warnings) << "press " << c.pressed;
  }
  EXPECT_EQ(std::string(kAhrsOnlyWarning), "This Feature is for AHRS Models Only!\r\n");
}

TEST(SettingsSave, TheExampleSendsSevenLinesInOrder) {
  const SettingsChoice c = testing::exampleSettingsChoice();
  EXPECT_EQ(c.rate_hz, 51.0);
  EXPECT_EQ(c.output_mask, 3);
  EXPECT_EQ(c.accel_range_g, 60.0);
  EXPECT_EQ(c.gyro_range_dps, 4000.0);
  EXPECT_EQ(c.usage, (SensorUsage{true, true, true}));
  const std::vector<std::string> expected = {
      "$SETODR,20,20\r\n",   "$SETMAGUSE,1\r\n",      "$SETACCELUSE,1\r\n",     "$SETFILTERON,1\r\n",
      "$SETOUTCONF,1,3\r\n", "$SETACCELRANGE,60\r\n", "$SETGYRORANGE,4000\r\n",
  };
  EXPECT_EQ(settingsSaveCommands(c), expected);

  const SettingsSavePlan plan = planSettingsSave(c);
  EXPECT_EQ(plan.divider, 20);
  EXPECT_EQ(plan.graph_time_minimum, -5);
  // Seven lines but eight steps, because resetting the graph's time window is a step without a
  // command. At 50 ms each, the pauses add up to 400 ms.
  ASSERT_EQ(plan.steps.size(), 8u) << "eight pauses: about 400 ms";
  // The changes are tied to positions: the first four steps change nothing here, and each graph
  // limit has a step of its own. Moving a step means moving its change with it.
  const std::vector<SaveStateChange> changes = {
      SaveStateChange::None,
      SaveStateChange::None,
      SaveStateChange::None,
      SaveStateChange::None,
      SaveStateChange::SpeedModeApplied,
      SaveStateChange::GraphTimeWindowReset,
      SaveStateChange::AccelGraphLimitSet,
      SaveStateChange::GyroGraphLimitSet,
  };
  for (std::size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(plan.steps[i].change, changes[i]) << "step " << i;
  EXPECT_TRUE(plan.steps[5].command.empty()) << "the time window step sends nothing";
  EXPECT_EQ(kSettingsStepPause.count(), 50);
}

TEST(SettingsSave, EveryRowChanged) {
  const SettingsChoice c = testing::everyRowChangedChoice();
  const std::vector<std::string> expected = {
      "$SETODR,102,102\r\n", "$SETMAGUSE,0\r\n",      "$SETACCELUSE,1\r\n",    "$SETFILTERON,1\r\n",
      "$SETOUTCONF,0,1\r\n", "$SETACCELRANGE,15\r\n", "$SETGYRORANGE,125\r\n",
  };
  EXPECT_EQ(settingsSaveCommands(c), expected);
  // The rate is 10 Hz here: 256 / 10 = 25.6, cut to 25.
  EXPECT_EQ(planSettingsSave(c).graph_time_minimum, -25);
}

TEST(SettingsSave, GraphTimeMinimumAndDividerAtTheRateLimits) {
  // The minimum is 256 / rate, cut toward zero and negated: 30 Hz gives 8.53 and so -8, 7 Hz gives
  // 36.57 and so -36. Rounding would give -9 and -37.
  const std::tuple<double, int, int> cases[] = {{51.0, 20, -5},  {48.0, 21, -5},    {30.0, 34, -8},
                                                {16.0, 64, -16}, {1.0, 1024, -256}, {7.0, 146, -36}};
  for (const auto& [hz, divider, minimum] : cases) {
    EXPECT_EQ(rateDivider(hz), divider) << hz;
    EXPECT_EQ(graphTimeMinimum(hz), minimum) << hz;
  }
}

TEST(SettingsChoices, LabelsOfTheDropDowns) {
  EXPECT_EQ(streamModeLabel(StreamMode::text), "Low Speed");
  EXPECT_EQ(streamModeLabel(StreamMode::binary), "High Speed");
  std::vector<std::string> accel, gyro;
  // Going through the constant arrays checks their values and order together with the labels.
  for (int g : kAccelRangesG) accel.push_back(accelRangeLabel(g));
  for (int dps : kGyroRangesDps) gyro.push_back(gyroRangeLabel(dps));
  EXPECT_EQ(accel, (std::vector<std::string>{"15 g", "30 g", "60 g"}));
  EXPECT_EQ(gyro, (std::vector<std::string>{"125 Dps", "250 Dps", "500 Dps", "1000 Dps", "2000 Dps", "4000 Dps"}));
}

// The placeholder is handled like any other value. CR LF stands between the lines only, with none
// after the serial number.
TEST(DeviceInformation, ThreeLinesWithAndWithoutASensor) {
  EXPECT_EQ(deviceInformationText("--Device Not Connected--", "--Device Not Connected--", "--Device Not Connected--"),
            "Device Model: --Device Not Connected--\r\nFirmware Version: --Device Not Connected--\r\n"
            "Serial Number: --Device Not Connected--");
  EXPECT_EQ(deviceInformationText("ZIRN-Motion-T16", "1.4.2", "ZM16001042"),
            "Device Model: ZIRN-Motion-T16\r\nFirmware Version: 1.4.2\r\nSerial Number: ZM16001042");
}

}  // namespace
}  // namespace zirn
