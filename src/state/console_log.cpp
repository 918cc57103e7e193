/*
 * Builds console lines by putting the prefix of their kind before the text, then files them in the
 * list of everything and in the list of their kind. The functions whose names end in Line take
 * text that already carries its prefix and skip the first step.
 */
#include "state/console_log.h"

#include "state/app_state.h"

#include <string_view>
#include <utility>

namespace zirn {

namespace {
void appendTo(ConsoleList& all, ConsoleList& category, std::string line) {
  // Copied here and moved on the next line; in the other order this list could receive an emptied
  // string.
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

void logSent(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_sent, prefixed(kSentPrefix, text));
}

void logWarning(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_warning, prefixed(kWarningPrefix, text));
}

void logReceived(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_received, prefixed(kReceivedPrefix, text));
}

void logError(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_error, prefixed(kErrorPrefix, text));
}

// Taken by value, so a caller that moves its line in pays for one copy of the text, not two.
void logReceivedLine(AppState& state, std::string line) {
  appendTo(state.Console_data_all, state.Console_data_received, std::move(line));
}

void logErrorLine(AppState& state, std::string line) {
  appendTo(state.Console_data_all, state.Console_data_error, std::move(line));
}

void logInformation(AppState& state, const std::string& text) { state.Console_data_all.append(prefixed(kInformationPrefix, text)); }

}  // namespace zirn
