#include "console/widgets/measurements_box.h"
#include "look/own_look.h"
#include "state/app_state.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

namespace zirn {
namespace {

// Pixels dark enough to read on the white measurements box.
int darkPixels(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 100;
  return count;
}

// A desktop with a dark palette (light text) leaves the application's own
// panels readable once it takes its own look.
TEST(OwnLook, ADarkDesktopPaletteLeavesThePanelsReadable) {
  const QPalette desktop = QApplication::palette();
  const QString style = QApplication::style()->name();
  QPalette dark(QColor(30, 30, 30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Base, QColor(20, 20, 20));
  QApplication::setPalette(dark);

  useOwnLook();
  AppState state;
  MeasurementsBox box(state);
  box.resize(270, 240);
  const int dark_text = darkPixels(box);
  const QColor text = QApplication::palette().color(QPalette::WindowText);

  QApplication::setStyle(style);
  QApplication::setPalette(desktop);
  EXPECT_LT(qGray(text.rgb()), 100);
  EXPECT_GT(dark_text, 500) << "the box's texts are drawn in a light colour";
}

}  // namespace
}  // namespace zirn
