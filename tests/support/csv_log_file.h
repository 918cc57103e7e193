#pragma once
// Reading back the CSV logs the tests wrote.

#include <QFile>
#include <QString>

#include <string>
#include <vector>

namespace zirn::testing {

inline std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll().toStdString();
}

// The roll column of every row after the header, as whole numbers.
inline std::vector<int> rollColumn(const std::string& text) {
  std::vector<int> rolls;
  std::size_t line = text.find("\r\n") + 2;
  while (line < text.size()) {
    const std::size_t comma = text.find(',', line);
    rolls.push_back(std::stoi(text.substr(comma + 1)));
    line = text.find("\r\n", line) + 2;
  }
  return rolls;
}

}  // namespace zirn::testing
