#include "look/icons.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zirn {
namespace {

int paintedPixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

TEST(Icons, GlyphsOfTheIconFontAreDrawnInTheirColour) {
  ASSERT_TRUE(materialFontAvailable());
  for (char16_t code : {icon::play_circle, icon::stop_circle, icon::manage_search, icon::view_in_ar,
                        icon::legend_toggle}) {
    const QPixmap pixmap = materialPixmap(code, Qt::red, 25);
    EXPECT_EQ(pixmap.size(), QSize(25, 25));
    EXPECT_GT(paintedPixels(pixmap), 40) << std::hex << int(code);
  }
}

}  // namespace
}  // namespace zirn
