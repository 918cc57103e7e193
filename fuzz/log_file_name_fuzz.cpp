// The log file's name made from whatever identity line a sensor sends: it
// never leaves the log folder, never names the folder itself or its parent,
// and holds nothing a file system refuses.
#include "fuzz_check.h"
#include "logging/csv_format.h"

#include <QDir>
#include <QFileInfo>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view identity(reinterpret_cast<const char*>(data), size);
  const QString prefix = zirn::logFilePrefix(identity);
  FUZZ_CHECK(prefix.size() <= qsizetype(identity.size()));
  for (QChar c : prefix) {
    FUZZ_CHECK(c != '/' && c != '\\' && c != QChar(0) && c != '\r' && c != '\n');
    FUZZ_CHECK(c.category() != QChar::Other_Control);
  }
  FUZZ_CHECK(prefix != "." && prefix != "..");

  const QString folder = "/logs/ZIRN Device Manager";
  const QString path = zirn::logFilePath(folder, prefix, "2024-03-01 14.05.07");
  const QString clean = QDir::cleanPath(path);
  FUZZ_CHECK(clean == path);
  FUZZ_CHECK(QFileInfo(clean).absolutePath() == folder);
  return 0;
}
