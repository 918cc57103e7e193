#pragma once
// The ways lines enter the console log. Every line goes to the all-list
// first, then to its category list; "I > " lines only to the all-list.

#include <string>

namespace zirn {

struct AppState;

// "H > " + text, without touching the port.
void serial_command_show_list_adder(AppState& state, const std::string& text);
// Writes text to AHRS_port when it is open, and logs it as sent either way.
// Callers include the "\r\n" themselves. A refused write is logged as an
// error instead of being lost silently.
void serial_command_sender_show_list_adder(AppState& state, const std::string& text);
// "W > " + text.
void serial_command_warning_show_list_adder(AppState& state, const std::string& text);

void logReceived(AppState& state, const std::string& text);     // "M > "
void logError(AppState& state, const std::string& text);        // "E > "
void logInformation(AppState& state, const std::string& text);  // "I > "

}  // namespace zirn
