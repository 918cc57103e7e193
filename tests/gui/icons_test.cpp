#include "look/icons.h"

#include <QIcon>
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

// On a screen of two device pixels a pixel the icon is drawn with twice the
// pixels, not blown up from the small drawing.
TEST(Icons, HighDensityScreensGetTheirOwnDrawing) {
  ASSERT_TRUE(materialFontAvailable());
  const QIcon icon = materialIcon(icon::play_circle, Qt::red, 25);
  const QPixmap dense = icon.pixmap(QSize(25, 25), 2.0);
  EXPECT_EQ(dense.size(), QSize(50, 50));
  EXPECT_EQ(dense.devicePixelRatio(), 2.0);
  EXPECT_GT(paintedPixels(dense), 3 * paintedPixels(icon.pixmap(QSize(25, 25), 1.0)));
}

}  // namespace
}  // namespace zirn
