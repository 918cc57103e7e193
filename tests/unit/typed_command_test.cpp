/*
 * Covers commands typed in the console, in two layers. The table checks the decision:
 * interpretTypedCommand takes the text, the settings and whether the port is open, and returns the
 * changes to make, the line to send and a warning, without carrying any of it out. The tests after
 * it run submitTypedCommand on a session with a scripted port, and check that these results reach
 * the settings, the view, the console and the port in the right order.
 */
#include "connection/device_session.h"
#include "console/typed_command.h"
#include "scripted_port.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace zirn {

// Readable failure messages for the table below.
void PrintTo(const TypedCommandOutcome& o, std::ostream* os) {
  // Prints a field just when it holds a value, so a dropped command shows as empty braces. A field
  // added to the outcome needs a line here too, or a mismatch in it would fail with two texts that
  // look the same.
  auto field = [os](const char* name, const auto& value) {
    if (value) *os << name << '=' << ::testing::PrintToString(*value) << ' ';
  };
  const TypedStateChanges& c = o.changes;
  *os << "{ ";
  field("send", o.line_to_send);
  field("warning", o.warning);
  field("stream_mode", c.stream_mode);
  field("stream_mode_setting", c.stream_mode_setting);
  field("speed_type_label", c.speed_type_label);
  field("output_type_flags", c.output_type_flags);
  field("output_types_label", c.output_types_label);
  field("odr_label", c.odr_label);
  field("odr_selected", c.odr_selected);
  field("odr_divider", c.odr_divider);
  field("odr", c.odr);
  field("graph_timer_min", c.graph_timer_min);
  field("graph_timer_min_imu", c.graph_timer_min_imu);
  field("attitude_graph_oldest", c.attitude_graph_oldest);
  field("measurement_graph_oldest", c.measurement_graph_oldest);
  field("mag_usage", c.mag_usage);
  field("mag_usage_label", c.mag_usage_label);
  *os << '}';
}

namespace {

// Low speed is the text stream and high speed the binary one.
constexpr StreamMode kLow = StreamMode::text, kHigh = StreamMode::binary;

// The text is as typed, without a line end. The stream mode is the one in force before the
// command, which decides which number of $SETODR counts.
struct Case {
  const char* name;
  std::string text;
  StreamMode stream_mode;
  bool port_open;
  TypedCommandOutcome expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A command goes out exactly as typed, blanks and signs included, with the line end added.
TypedCommandOutcome sent(const std::string& text, TypedStateChanges changes = {}) {
  return {std::move(changes), text + "\r\n", std::nullopt};
}

// The flags stand for IMU, ORI, ROT and QUAT, bits 0 to 3 of the second number: 5 is 1 + 4, so IMU
// and ROT. The label lists the same types, each followed by a blank. The speed goes both into the
// mode in use and into the setting.
TypedStateChanges outputConfig(StreamMode speed, const char* speed_label, std::array<bool, 4> flags,
                               const char* types_label) {
  return {.stream_mode = speed, .stream_mode_setting = speed, .speed_type_label = speed_label,
          .output_type_flags = flags, .output_types_label = types_label};
}

// The rate is 1024 divided by the divider, cut to a whole number: 1024 / 3 gives 341. The window
// start is given by hand and matches 256 divided by the rate, cut and negated: 256 / 16 gives -16,
// 256 / 102 gives -2, and 256 / 341 gives 0. Both oldest-point marks go back to 0.
TypedStateChanges odrApplied(long long rate, long long divider, double window_start) {
  return {.odr_label = std::to_string(rate) + " Hz", .odr_selected = double(rate), .odr_divider = divider,
          .odr = double(rate), .graph_timer_min = window_start, .graph_timer_min_imu = window_start,
          .attitude_graph_oldest = 0.0, .measurement_graph_oldest = 0.0};
}

// No change, no line to send and no warning. A refused value, an empty text and a closed port
// share this outcome.
const TypedCommandOutcome kDropped{};

// Two outcomes are easily confused. A known command with the right number of fields but a refused
// value is dropped; with another number of fields it is not interpreted and goes out as typed. So
// "$SETOUTCONF,1," is dropped, as its empty last field counts, while "$SETOUTCONF,1" is sent.
// Names must match exactly, so lower case or a leading blank also passes through.
const Case kCases[] = {
    // Output configuration: speed 0|1 and types 1..15, whole numbers only.
    {"OutConfHighSpeedImuOri", "$SETOUTCONF,1,3", kLow, true,
     sent("$SETOUTCONF,1,3", outputConfig(kHigh, "High Speed", {true, true, false, false}, "IMU ORI "))},
    {"OutConfLowSpeedAllFour", "$SETOUTCONF,0,15", kHigh, true,
     sent("$SETOUTCONF,0,15", outputConfig(kLow, "Low Speed", {true, true, true, true}, "IMU ORI ROT QUAT "))},
    {"OutConfBlanksAroundNumbers", "$SETOUTCONF, 0 ,\t8 ", kHigh, true,
     sent("$SETOUTCONF, 0 ,\t8 ", outputConfig(kLow, "Low Speed", {false, false, false, true}, "QUAT "))},
    {"OutConfSignedNumbers", "$SETOUTCONF,+1,+5", kLow, true,
     sent("$SETOUTCONF,+1,+5", outputConfig(kHigh, "High Speed", {true, false, true, false}, "IMU ROT "))},
    {"OutConfTypesAbove15Dropped", "$SETOUTCONF,1,16", kLow, true, kDropped},
    {"OutConfSpeed2Dropped", "$SETOUTCONF,2,3", kLow, true, kDropped},
    {"OutConfNoTypesDropped", "$SETOUTCONF,1,0", kLow, true, kDropped},
    {"OutConfNegativeSpeedDropped", "$SETOUTCONF,-1,3", kLow, true, kDropped},
    {"OutConfDecimalDropped", "$SETOUTCONF,1,3.0", kLow, true, kDropped},
    {"OutConfEmptyFieldDropped", "$SETOUTCONF,1,", kLow, true, kDropped},
    {"OutConfTwoFieldsPassThrough", "$SETOUTCONF,1", kLow, true, sent("$SETOUTCONF,1")},
    {"OutConfFourFieldsPassThrough", "$SETOUTCONF,1,3,0", kLow, true, sent("$SETOUTCONF,1,3,0")},

    // Output data rate: low speed reads the second number, high speed the first.
    {"OdrLowSpeed", "$SETODR,64,64", kLow, true, sent("$SETODR,64,64", odrApplied(16, 64, -16))},
    {"OdrHighSpeed", "$SETODR,64,64", kHigh, true, sent("$SETODR,64,64", odrApplied(16, 64, -16))},
    {"OdrLowSpeedTakesSecond", "$SETODR,32,64", kLow, true, sent("$SETODR,32,64", odrApplied(16, 64, -16))},
    {"OdrHighSpeedTakesFirst", "$SETODR,32,64", kHigh, true, sent("$SETODR,32,64", odrApplied(32, 32, -8))},
    {"OdrTruncatesRateAndWindow", "$SETODR,3,3", kLow, true, sent("$SETODR,3,3", odrApplied(341, 3, 0))},
    {"OdrDecimalForms", "$SETODR, 1e1 ,10.0", kHigh, true,
     sent("$SETODR, 1e1 ,10.0", odrApplied(102, 10, -2))},
    {"OdrFastest", "$SETODR,1,1", kLow, true, sent("$SETODR,1,1", odrApplied(1024, 1, 0))},
    {"OdrUnknownSpeedKeepsRate", "$SETODR,64,64", StreamMode::none, true,
     sent("$SETODR,64,64", {.odr = 51.0, .graph_timer_min = -5.0, .graph_timer_min_imu = -5.0,
                            .attitude_graph_oldest = 0.0, .measurement_graph_oldest = 0.0})},
    {"OdrZeroFirstDropped", "$SETODR,0,4", kLow, true, kDropped},
    {"OdrZeroSecondDropped", "$SETODR,4,0", kHigh, true, kDropped},
    {"OdrNegativeZeroDropped", "$SETODR,-0,4", kLow, true, kDropped},
    {"OdrUnreadableDropped", "$SETODR,abc,64", kLow, true, kDropped},
    // A rate no divider gives is sent, and the settings are left as they were.
    {"OdrRateBelow1HzSentUnchanged", "$SETODR,2048,2048", kLow, true, sent("$SETODR,2048,2048")},
    {"OdrRateAbove1024HzSentUnchanged", "$SETODR,0.5,0.5", kHigh, true, sent("$SETODR,0.5,0.5")},
    {"OdrNegativeRateSentUnchanged", "$SETODR,-64,-64", kLow, true, sent("$SETODR,-64,-64")},
    {"OdrHugeNumberSentUnchanged", "$SETODR,1e400,1e400", kLow, true, sent("$SETODR,1e400,1e400")},
    {"OdrTwoFieldsPassThrough", "$SETODR,64", kLow, true, sent("$SETODR,64")},
    {"OdrLowerCasePassThrough", "$setodr,64,64", kLow, true, sent("$setodr,64,64")},
    {"OdrLeadingBlankPassThrough", " $SETODR,64,64", kLow, true, sent(" $SETODR,64,64")},

    // Magnetometer usage.
    {"MagUseOff", "$SETMAGUSE,0", kLow, true,
     sent("$SETMAGUSE,0", {.mag_usage = false, .mag_usage_label = "False"})},
    {"MagUseOnWithBlanks", "$SETMAGUSE, 1 ", kLow, true,
     sent("$SETMAGUSE, 1 ", {.mag_usage = true, .mag_usage_label = "True"})},
    {"MagUseOtherNumberSentUnchanged", "$SETMAGUSE,2", kLow, true, sent("$SETMAGUSE,2")},
    {"MagUseUnreadableDropped", "$SETMAGUSE,on", kLow, true, kDropped},
    {"MagUseAlonePassThrough", "$SETMAGUSE", kLow, true, sent("$SETMAGUSE")},

    // Gyroscope calibration and everything else.
    {"GyroCalibrationWarns", "$GYCAL", kLow, true,
     {{}, "$GYCAL\r\n", kGyroCalibrationFromConsoleWarning}},
    {"GyroCalibrationWithFieldNoWarning", "$GYCAL,1", kLow, true, sent("$GYCAL,1")},
    {"GyroCalibrationTrailingBlankNoWarning", "$GYCAL ", kLow, true, sent("$GYCAL ")},
    {"OtherCommandPassThrough", "$GETID", kLow, true, sent("$GETID")},
    {"BlankIsNotEmpty", " ", kLow, true, sent(" ")},
    {"EmptyDoesNothing", "", kLow, true, kDropped},

    // A closed port swallows everything.
    {"PortClosedOutConf", "$SETOUTCONF,1,3", kLow, false, kDropped},
    {"PortClosedGyroCalibration", "$GYCAL", kLow, false, kDropped},
    {"PortClosedOther", "$GETID", kLow, false, kDropped},
};

class TypedCommandTable : public ::testing::TestWithParam<Case> {};

TEST_P(TypedCommandTable, Interprets) {
  const Case& c = GetParam();
  AppState state;
  // The other settings keep their defaults. OdrUnknownSpeedKeepsRate depends on that: its expected
  // 51 is the default rate, and 256 / 51 gives the window start of -5.
  state.settings.stream_mode = c.stream_mode;
  // Deciding touches nothing: it sees the state as const and no port at all.
  EXPECT_EQ(interpretTypedCommand(c.text, std::as_const(state.settings), c.port_open), c.expected);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TypedCommandTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Connected {
  // The port is opened here, once the members below exist; they are built in the order declared,
  // and the session needs the port system.
  Connected(StreamMode stream_mode) {
    session.link.open("COM5");
    state.settings.stream_mode = stream_mode;
  }
  // Everything written, in one string.
  std::string written() const {
    // Joined, so the checks do not depend on how many writes a line is split into.
    std::string all;
    for (const std::string& w : port->writes()) all += w;
    return all;
  }
  std::shared_ptr<testing::ScriptedPortSystem> ports = std::make_shared<testing::ScriptedPortSystem>();
  std::shared_ptr<testing::ScriptedPort> port = ports->add("COM5");
  DeviceSession session{ports};
  AppState& state = session.state;
};

TEST(TypedCommand, OutputConfigurationChangesStateBeforeTheLineIsSent) {
  Connected c(kLow);
  // The last four are on beforehand: ROT and QUAT must go off, while the two types beyond the
  // command's four flags must stay on.
  c.state.settings.selected_output_data_types = {false, false, true, true, true, true};
  // Starts as a mode that is neither the old nor the new one, so a write that never happens fails
  // the check as well.
  StreamMode speed_when_written = StreamMode::none;
  // Runs during the write and records the mode at that moment. With the line sent first, it would
  // still see text.
  c.port->on_write = [&](const std::string&) { speed_when_written = c.state.settings.stream_mode; };

  submitTypedCommand(c.session, "$SETOUTCONF,1,3");

  EXPECT_EQ(speed_when_written, StreamMode::binary);
  EXPECT_EQ(c.written(), "$SETOUTCONF,1,3\r\n");
  EXPECT_EQ(c.state.settings.stream_mode_setting, StreamMode::binary);
  EXPECT_EQ(c.state.settings.speed_type_label, "High Speed");
  EXPECT_EQ(c.state.settings.selected_output_data_types, (std::vector<bool>{true, true, false, false, true, true}));
  EXPECT_EQ(c.state.settings.output_types_label, "IMU ORI ");
  EXPECT_EQ(c.state.console.sent.back(), "H > $SETOUTCONF,1,3\r\n");
  EXPECT_EQ(c.state.console.all.back(), "H > $SETOUTCONF,1,3\r\n");
}

TEST(TypedCommand, OutputDataRateMirrorsRateDividerAndTimeWindows) {
  Connected c(kLow);
  // Values other than 0, so that the reset to 0 can be seen.
  c.state.view.attitude_graph_oldest = -1.0;
  c.state.view.measurement_graph_oldest = -2.0;

  submitTypedCommand(c.session, "$SETODR,64,64");

  EXPECT_EQ(c.state.settings.odr_label, "16 Hz");
  EXPECT_EQ(c.state.settings.odr_selected, 16.0);
  EXPECT_EQ(c.state.settings.odr, 16.0);
  EXPECT_EQ(c.state.settings.odr_divider, 64);
  // A divider of 64 gives 1024 / 64 = 16 Hz, and 256 / 16 = 16 puts the window start at -16 for
  // both graphs.
  EXPECT_EQ(c.state.view.graph_timer_min, -16.0);
  EXPECT_EQ(c.state.view.graph_timer_min_imu, -16.0);
  EXPECT_EQ(c.state.view.attitude_graph_oldest, 0.0);
  EXPECT_EQ(c.state.view.measurement_graph_oldest, 0.0);
  EXPECT_EQ(c.written(), "$SETODR,64,64\r\n");
}

TEST(TypedCommand, GyroCalibrationIsSentThenWarned) {
  Connected c(kLow);
  submitTypedCommand(c.session, "$GYCAL");

  EXPECT_EQ(c.written(), "$GYCAL\r\n");
  const auto& all = c.state.console.all;
  // The start-up blank, the command and the warning, in that order.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1], "H > $GYCAL\r\n");
  // The outcome holds the bare warning text; the "W > " is added when it is logged.
  EXPECT_EQ(all[2], "W > " + kGyroCalibrationFromConsoleWarning);
  EXPECT_EQ(c.state.console.warning.back(), "W > " + kGyroCalibrationFromConsoleWarning);
}

TEST(TypedCommand, DroppedAndSwallowedLinesLeaveNoTrace) {
  // Each round has one reason to be refused: the open port gets types 16, above the limit of 15,
  // and the closed port gets a command that would otherwise be valid.
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "bad value" : "port closed");
    Connected c(kLow);
    if (!open) c.session.link.close();
    const std::string text = open ? "$SETOUTCONF,1,16" : "$SETOUTCONF,1,3";

    submitTypedCommand(c.session, text);

    EXPECT_EQ(c.written(), "");
    // Just the start-up blank: a refused command is not even logged, unlike one that is sent.
    EXPECT_EQ(c.state.console.all.size(), 1u);
    EXPECT_EQ(c.state.console.sent.size(), 1u);
    EXPECT_EQ(c.state.settings.stream_mode, kLow);
    EXPECT_EQ(c.state.settings.output_types_label, "");
  }
}

}  // namespace
}  // namespace zirn
