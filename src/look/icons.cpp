/*
 * Draws single characters of an icon font into transparent pixmaps and icons. The font is loaded
 * from a fixed path at first use; without it the pictures have their size but stay blank.
 */
#include "look/icons.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace zirn {

namespace {
const QString& fontFamily() {
  // Runs once, so a failed load is remembered as an empty name and not tried again. The
  // application object must exist by the first call, as the font database needs it.
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
  }();
  return family;
}
}  // namespace

bool materialFontAvailable() { return !fontFamily().isEmpty(); }

namespace {
// The glyph in a square of `size` logical pixels, drawn at `ratio` device
// pixels each.
QPixmap glyphPixmap(char16_t code_point, const QColor& colour, int size, qreal ratio) {
  // In device pixels: 25 logical pixels at a ratio of 1.5 make 37.5, rounded to 38.
  const int side = qRound(size * ratio);
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  if (!materialFontAvailable()) return pixmap;
  QFont font(fontFamily());
  font.setPixelSize(side);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QString(QChar(code_point)));
  painter.end();
  // Set after painting: before it, the painter would scale a side and font size that are already
  // in device pixels a second time.
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}
}  // namespace

QPixmap materialPixmap(char16_t code_point, const QColor& colour, int size) {
  return glyphPixmap(code_point, colour, size, qApp ? qApp->devicePixelRatio() : 1.0);
}

QIcon materialIcon(char16_t code_point, const QColor& colour, int size) {
  // Sharp on every screen: the icon takes the drawing nearest its pixels.
  QIcon icon;
  // For size 25 these are 25 and 50 pixels wide; a screen ratio of 3 adds one of 75 below, so
  // nothing has to be enlarged.
  for (const qreal ratio : {1.0, 2.0}) icon.addPixmap(glyphPixmap(code_point, colour, size, ratio));
  if (qApp && qApp->devicePixelRatio() > 2.0)
    icon.addPixmap(glyphPixmap(code_point, colour, size, qApp->devicePixelRatio()));
  return icon;
}

}  // namespace zirn
