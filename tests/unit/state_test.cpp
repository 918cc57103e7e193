/*
 * Checks the application's basic data and number helpers: the bounded graph lists, the state at
 * start, number formatting, rounding and parsing. Rounding is tested twice, first with fixed cases
 * and then against a slow reference that works on the decimal digits themselves. The reference is
 * fed pseudo-random values from a fixed seed, with exact and near ties among them.
 */
#include "state/app_state.h"
#include "text/number_text.h"
#include "state/rolling_list.h"

#include <gtest/gtest.h>
#include <vector>
#include <string>
#include <random>
#include <charconv>

#include <cmath>
#include <limits>

namespace zirn {
namespace {

// Each value equals its position in the order of appending, so a look at the front tells how many
// were dropped.
RollingList filled(int n) {
  RollingList list;
  for (int i = 0; i < n; ++i) list.append(i);
  return list;
}

TEST(RollingList, FillsTo256ThenDropsTheOldestFirst) {
  RollingList list = filled(255);
  list.append(255);
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(list[0], 0.0);
  EXPECT_EQ(list.back(), 255.0);

  // Two appends beyond the limit push out 0 and 1, so the list now runs from 2 to 257.
  list.append(256);
  list.append(257);
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(list[0], 2.0);
  EXPECT_EQ(list[255], 257.0);
  EXPECT_EQ(list.toVector().front(), 2.0);
}

TEST(AppState, StartsWithOneZeroPerGraphListAndAnEmptyTemperatureList) {
  AppState state;
  EXPECT_EQ(state.samples.roll_data_list, RollingList{0.0});
  EXPECT_EQ(state.samples.magZ_data_list, RollingList{0.0});
  EXPECT_TRUE(state.samples.temperature_data_list.empty());

  state.samples.temperature_data_list.append(21.5);
  // The reset leaves the graph lists empty and does not put back the single zero they start with.
  // The temperature list is not touched.
  state.samples.resetRollingLists();
  EXPECT_TRUE(state.samples.roll_data_list.empty());
  EXPECT_TRUE(state.samples.gyroY_data_list.empty());
  EXPECT_EQ(state.samples.temperature_data_list.size(), 1u);
}

struct TextCase {
  double value;
  const char* text;
};

// Whole numbers get ".0" unless an exponent is used, and negative zero loses its sign. Plain
// digits are used from 1e-6 up to below 1e21, and the rows on both sides of each limit hold that
// in place.
TEST(NumberText, MatchesTheShortestRoundTripForm) {
  const TextCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {12.0, "12.0"},
      {-12.0, "-12.0"},
      {0.25, "0.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000.0"},
      {1.2345678901234568e20, "123456789012345680000.0"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {2.0, "2.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.text;
}

struct RoundCase {
  double value;
  int decimals;
  double expected;
};

TEST(RoundToDecimals, HalfwayAwayFromZeroOnTheExactDouble) {
  // 0.49999999999999994 is the double just below one half. Adding 0.5 and cutting would give 1,
  // because the sum itself rounds up to 1.0.
  const RoundCase cases[] = {
      {2.675, 2, 2.67},     // the double is just below 2.675
      {0.5, 0, 1.0},        // exact halfway
      {-0.5, 0, -1.0},
      {2.5, 0, 3.0},
      {1.25, 1, 1.3},       // exact halfway, not to even
      {-1.25, 1, -1.3},
      {1.0625, 3, 1.063},
      {9.9995, 3, 9.999},   // just below halfway
      {0.49999999999999994, 0, 0.0},
      {99.5, 0, 100.0},
      {-9.5, 0, -10.0},
      {12.3456789, 4, 12.3457},
      {-0.00004, 4, -0.0},
      {1234.56, 0, 1235.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roundToDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  // NaN is not equal to itself, so it cannot be a row in the table.
  EXPECT_TRUE(std::isnan(roundToDecimals(std::nan(""), 2)));
}

// The exact decimal expansion of the double, rounded half away from zero by
// hand and read back: what rounding to n decimals means.
double roundedFromExactDigits(double value, int decimals) {
  // 1100 decimals are enough to write any double exactly, since none needs more than 1074. With at
  // most 309 digits before the point, the text fits in 1500 characters.
  std::vector<char> buf(1500);
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), std::abs(value), std::chars_format::fixed, 1100).ptr;
  std::string digits(buf.data(), end);
  const std::size_t point = digits.find('.');
  std::string kept = digits.substr(0, point + 1 + std::size_t(decimals));
  const std::string rest = digits.substr(point + 1 + std::size_t(decimals));
  // The digits are exact, so the first dropped one decides alone: 5 or more is at least half. The
  // sign is set aside until the end, which makes this rounding away from zero.
  if (!rest.empty() && rest[0] >= '5') {
    // Carries to the left: a 9 becomes 0 and the carry moves on, past the point, until another
    // digit takes it.
    int i = int(kept.size()) - 1;
    for (; i >= 0; --i) {
      char& c = kept[std::size_t(i)];
      if (c == '.') continue;
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    // The carry ran off the front because every digit was a 9. 99.5 to 0 decimals goes from "99."
    // to "00." and then to "100.".
    if (i < 0) kept = "1" + kept;
  }
  double out = 0;
  std::from_chars(kept.data(), kept.data() + kept.size(), out);
  return std::copysign(out, value);
}

TEST(RoundToDecimals, AgreesWithTheExactDecimalDigitsOnSensorLikeValuesAndTies) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> spread(-5000.0, 5000.0);
  std::uniform_int_distribution<int> units(-40000000, 40000000);
  for (int i = 0; i < 20000; ++i) {
    for (int decimals : {0, 3, 4}) {
      const double anywhere = spread(random);
      // Sensor floats widened to double, and exact and near ties.
      const double sensor = double(float(anywhere));
      // This is an odd number of 32nds, which has exactly five decimals and ends in 5, so it is a
      // true tie at four decimals. 0.03125 must give 0.0313.
      const double tie = (units(random) + 0.5) / 16.0;
      // A halfway value for four decimals, moved one double toward zero.
      const double near_tie = std::nextafter(units(random) / 1e4 + 0.00005, 0.0);
      for (double v : {anywhere, sensor, tie, near_tie, -tie})
        ASSERT_EQ(roundToDecimals(v, decimals), roundedFromExactDigits(v, decimals)) << std::hexfloat << v << " to "
                                                                                      << decimals;
    }
  }
}

// One leading sign is allowed, so "+4" is read while "+-4" and "++4" are refused. A trailing CR
// counts as a blank, which lets the last field of a line through. "inf" and hexadecimal are
// refused, and an integer may not have a decimal point.
TEST(NumberParsing, AcceptsSurroundingBlanksAndRejectsTrailingText) {
  EXPECT_EQ(parseReal(" 1.5e3\r"), 1500.0);
  EXPECT_EQ(parseReal("-2.5"), -2.5);
  EXPECT_EQ(parseReal("+4"), 4.0);
  EXPECT_EQ(parseReal(".5"), 0.5);
  EXPECT_FALSE(parseReal(""));
  EXPECT_FALSE(parseReal("1.5x"));
  EXPECT_FALSE(parseReal("inf"));
  EXPECT_FALSE(parseReal("0x10"));
  EXPECT_FALSE(parseReal("1 2"));
  EXPECT_FALSE(parseReal("+-4"));
  EXPECT_FALSE(parseReal("-+4"));
  EXPECT_EQ(parseInteger(" 42 "), 42);
  EXPECT_EQ(parseInteger("-3"), -3);
  EXPECT_FALSE(parseInteger("4.0"));
  EXPECT_FALSE(parseInteger("++4"));
  EXPECT_FALSE(parseInteger("+-4"));
  EXPECT_EQ(parseInteger("+0"), 0);
  EXPECT_FALSE(parseInteger(""));
}

}  // namespace
}  // namespace zirn
