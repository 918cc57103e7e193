#pragma once

#include <QString>

#include <string>

namespace zirn {

// The documents folder followed by "/ZIRN Device Manager", whatever
// separators the host uses.
std::string logFolderFor(const QString& documents_folder);

}  // namespace zirn
