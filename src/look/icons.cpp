#include "look/icons.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

namespace zirn {

namespace {
const QString& fontFamily() {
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

QPixmap materialPixmap(char16_t code_point, const QColor& colour, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  if (!materialFontAvailable()) return pixmap;
  QFont font(fontFamily());
  font.setPixelSize(size);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(code_point)));
  return pixmap;
}

QIcon materialIcon(char16_t code_point, const QColor& colour, int size) {
  return QIcon(materialPixmap(code_point, colour, size));
}

}  // namespace zirn
