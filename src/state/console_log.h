#pragma once
// The ways lines enter the console log. Every line goes to the all-list
// first, then to its category list; "I > " lines only to the all-list.

#include <string>

namespace zirn {

struct AppState;

// Callers include the "\r\n" themselves.
void logSent(AppState& state, const std::string& text);         // "H > "
void logWarning(AppState& state, const std::string& text);      // "W > "

void logReceived(AppState& state, const std::string& text);     // "M > "
void logError(AppState& state, const std::string& text);        // "E > "
void logInformation(AppState& state, const std::string& text);  // "I > "
// A whole line, its prefix included, moved into the lists.
void logReceivedLine(AppState& state, std::string line);
void logErrorLine(AppState& state, std::string line);

}  // namespace zirn
