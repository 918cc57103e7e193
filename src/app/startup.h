#pragma once

#include <QString>

#include <string>

namespace zirn {

// The documents folder followed by "/ZIRN Device Manager", whatever
// separators the host uses.
std::string logFolderFor(const QString& documents_folder);

// A log folder named on the command line, made absolute so that opening it
// does not depend on the working folder.
std::string chosenLogFolder(const QString& folder);

}  // namespace zirn
