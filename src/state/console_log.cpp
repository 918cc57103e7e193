#include "state/console_log.h"

#include "state/app_state.h"

#include <string_view>
#include <utility>

namespace zirn {

namespace {
void appendTo(ConsoleList& all, ConsoleList& category, std::string line) {
  all.append(line);
  category.append(std::move(line));
}

// The prefix and the text in one allocation: received lines run to kilobytes.
std::string prefixed(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size());
  line.append(prefix).append(text);
  return line;
}
}  // namespace

void logSent(ConsoleState& console, const std::string& text) {
  appendTo(console.all, console.sent, prefixed(kSentPrefix, text));
}

void logWarning(ConsoleState& console, const std::string& text) {
  appendTo(console.all, console.warning, prefixed(kWarningPrefix, text));
}

void logReceived(ConsoleState& console, const std::string& text) {
  appendTo(console.all, console.received, prefixed(kReceivedPrefix, text));
}

void logError(ConsoleState& console, const std::string& text) {
  appendTo(console.all, console.error, prefixed(kErrorPrefix, text));
}

void logReceivedLine(ConsoleState& console, std::string line) {
  appendTo(console.all, console.received, std::move(line));
}

void logErrorLine(ConsoleState& console, std::string line) {
  appendTo(console.all, console.error, std::move(line));
}

void logInformation(ConsoleState& console, const std::string& text) { console.all.append(prefixed(kInformationPrefix, text)); }

}  // namespace zirn
