/*
 * Switches the application to Fusion, or keeps the current style if Fusion cannot be created, then
 * takes that style's palette.
 */
#include "look/own_look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace zirn {

void useOwnLook() {
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  QApplication::setPalette(QApplication::style()->standardPalette());
}

}  // namespace zirn
