#pragma once
// The ways lines enter the console log. Every line goes to the all-list
// first, then to its category list; "I > " lines only to the all-list.

#include <string>

namespace zirn {

struct ConsoleState;

// Callers include the "\r\n" themselves.
void logSent(ConsoleState& console, const std::string& text);         // "H > "
void logWarning(ConsoleState& console, const std::string& text);      // "W > "

void logReceived(ConsoleState& console, const std::string& text);     // "M > "
void logError(ConsoleState& console, const std::string& text);        // "E > "
void logInformation(ConsoleState& console, const std::string& text);  // "I > "
// A whole line, its prefix included, moved into the lists.
void logReceivedLine(ConsoleState& console, std::string line);
void logErrorLine(ConsoleState& console, std::string line);

}  // namespace zirn
