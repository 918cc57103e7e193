#include "look/pair_kerning.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <gtest/gtest.h>

namespace zirn {
namespace {

// Widths from once-shaped pairs are the shaper's own, kerning included;
// text the shaper does not draw as one glyph per character has none.
TEST(PairKerning, WidthsAreTheShapersAndTextItJoinsOrTakesElsewhereHasNone) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(10);
  const PairKerning kerning(font);
  const QFontMetricsF metrics(font);
  ASSERT_LT(metrics.horizontalAdvance("AV"), metrics.horizontalAdvance('A') + metrics.horizontalAdvance('V'))
      << "the font kerns AV";
  const struct {
    const char* text;
    bool placed;
  } cases[] = {
      {"", true},
      {"$IMU,0.101165,-0.102175,0.821959,524.65,-24.23,361.27,-0.91804,-0.30887,23.17", true},
      {"AVATAR To Ly r. W.V. \"Yo\" 'T' Fa P. Te", true},
      {"M > [0x5A 0xA5]", true},
      {"fi", false},                  // a ligature
      {"office", false},
      {"23 \xc2\xb0" "C", false},     // beyond ASCII
      {"a\tb", false},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const std::optional<double> width = kerning.width(text);
    EXPECT_EQ(width.has_value(), c.placed) << c.text;
    if (width) {
      EXPECT_EQ(*width, metrics.horizontalAdvance(text)) << c.text;
    }
  }
  // Shared while the same font is asked for.
  EXPECT_EQ(PairKerning::forFont(font), PairKerning::forFont(font));
}

}  // namespace
}  // namespace zirn
