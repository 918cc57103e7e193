#pragma once
// Looking for lines in the console lists.

#include "state/console_list.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zirn::testing {

// The lines the connection's workflows log.
inline const std::string kConnectedLine = "I > Sensor Connected.\r\n";
inline const std::string kLostLine = "I > Sensor Communication Lost.\r\n";
inline const std::string kEndedLine = "I > Sensor Communication Ended.\r\n";
inline const std::string kNoAnswerLine = "E > Sensor did not answer correctly. Please scan and reconnect.\r\n";

inline int countLines(const ConsoleList& list, const std::string& line) {
  return static_cast<int>(std::count(list.begin(), list.end(), line));
}

// Whether `line` was appended after the list had `appends` appends. Counting
// lines instead misses a new one when an old copy drops out of the bounded
// list at the same time.
inline bool appendedSince(const ConsoleList& list, std::size_t appends, const std::string& line) {
  const std::size_t fresh = std::min(list.appends() - appends, list.size());
  return std::find(list.end() - static_cast<std::ptrdiff_t>(fresh), list.end(), line) != list.end();
}

// The lines that came after the last `line`; nothing when it is not there.
inline std::optional<std::vector<std::string>> linesAfter(const ConsoleList& list, const std::string& line) {
  std::vector<std::string> all(list.begin(), list.end());
  const auto last = std::find(all.rbegin(), all.rend(), line);
  if (last == all.rend()) return std::nullopt;
  return std::vector<std::string>(last.base(), all.end());
}

}  // namespace zirn::testing
