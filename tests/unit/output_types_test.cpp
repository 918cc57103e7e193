/*
 * Checks the conversion of an output mask into six flags and a label, lowest bit first, and back
 * into the mask.
 */
#include "serial/output_types.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(OutputTypes, MaskGivesFlagsAndLabel) {
  struct Case {
    long long mask;
    std::vector<bool> flags;
    std::string label;
  };
  // 0b101100 sets bits 2, 3 and 5, which gives "ROT QUAT DV ", with a space after each name.
  const Case cases[] = {
      {3, {true, true, false, false, false, false}, "IMU ORI "},
      {63, {true, true, true, true, true, true}, "IMU ORI ROT QUAT DQ DV "},
      {0, {false, false, false, false, false, false}, ""},
      {0b101100, {false, false, true, true, false, true}, "ROT QUAT DV "},
      {64 + 16, {false, false, false, false, true, false}, "DQ "},  // bit 6 is no type
  };
  for (const auto& c : cases) {
    OutputTypes types = outputTypesFromMask(c.mask);
    EXPECT_EQ(types.flags, c.flags) << c.mask;
    EXPECT_EQ(types.label, c.label) << c.mask;
  }
}

TEST(OutputTypes, FlagsGiveTheMaskBack) {
  // The 64 masks cover every combination of the six flags.
  for (long long mask = 0; mask < 64; ++mask) EXPECT_EQ(maskFromOutputTypes(outputTypesFromMask(mask).flags), mask);
}

}  // namespace
}  // namespace zirn
