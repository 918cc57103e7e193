/*
 * Turns folder names from the system or the user into log folder paths with forward slashes.
 */
#include "app/startup.h"

#include <QDir>

namespace zirn {

std::string logFolderFor(const QString& documents_folder) {
  QString folder = QDir::fromNativeSeparators(documents_folder);
  while (folder.endsWith('/') && folder.size() > 1) folder.chop(1);
  return (folder + "/ZIRN Device Manager").toStdString();
}

// From the working folder "/work", "logs/../out" becomes "/work/out".
std::string chosenLogFolder(const QString& folder) {
  return QDir::cleanPath(QDir(QDir::fromNativeSeparators(folder)).absolutePath()).toStdString();
}

}  // namespace zirn
