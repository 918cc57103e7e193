/*
 * Sets the application-wide icon and .desktop name; the icon's sizes come from resources such as
 * ":/icons/app_icon_48.png" for 48 pixels.
 */
#include "app/desktop_identity.h"

#include <QApplication>

namespace zirn {

QIcon appIcon() {
  QIcon icon;
  for (int size : {48, 128, 256}) icon.addFile(QString(":/icons/app_icon_%1.png").arg(size), QSize(size, size));
  return icon;
}

void announceDesktopIdentity(const QString& desktop_file_name) {
  QApplication::setWindowIcon(appIcon());
  QGuiApplication::setDesktopFileName(desktop_file_name);
}

}  // namespace zirn
