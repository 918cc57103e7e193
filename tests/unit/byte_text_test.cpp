/*
 * Checks that text narrows to one byte per character, from both std::u16string and QString, and
 * that received bytes widen to text and come back the same for all 256 values.
 */
#include "text/byte_text.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

struct ConversionCase {
  std::u16string text;
  std::string bytes;
};

TEST(ByteText, EachCharacterBecomesItsLowEightBits) {
  // Explicit lengths keep embedded zeros: built from the bare literal, the last expected string
  // would end at "a".
  const ConversionCase cases[] = {
      {u"$GO\r\n", std::string("\x24\x47\x4F\x0D\x0A", 5)},
      {u"", ""},
      {u"\u00FF\u00E9", "\xFF\xE9"},             // Latin-1 stays itself
      {u"\u0141\u20AC", std::string("\x41\xAC")},  // above 255: low 8 bits only
      {u"a\u0100b", std::string("a\0b", 3)},       // 0x100 becomes a zero byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wireBytes(c.text), c.bytes);
    EXPECT_EQ(wireBytes(QString::fromStdU16String(c.text)), c.bytes);
  }
}

TEST(ByteText, ReceivedBytesReadAsLatin1AndConvertBackUnchanged) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  QString text = latin1Text(every_byte);
  ASSERT_EQ(text.size(), 256);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(text[b].unicode(), b);
  EXPECT_EQ(wireBytes(text), every_byte);
}

}  // namespace
}  // namespace zirn
