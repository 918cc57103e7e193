/*
 * Prefixes console text and appends it to the lists in AppState, and for typed commands also
 * writes the text to the port. No line ending is added to a caller's text, so it must bring its
 * own.
 */
#include "console/console_log.h"

#include "state/app_state.h"

namespace zirn {

namespace {
void appendTo(ConsoleList& all, ConsoleList& category, const std::string& line) {
  all.append(line);
  category.append(line);
}
}  // namespace

void serial_command_show_list_adder(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_sent, "H > " + text);
}

void serial_command_sender_show_list_adder(AppState& state, const std::string& text) {
  if (state.AHRS_port && state.AHRS_port->isOpen()) {
    try {
      // The port gets the bare text; "H > " exists only in the log.
      state.AHRS_port->write(text);
    } catch (const PortError& e) {
      // Logged before the error so that the log shows the command first and its failure below it.
      // The early return keeps the command from being logged twice.
      serial_command_show_list_adder(state, text);
      logError(state, std::string("Port error: ") + e.what() + "\r\n");
      return;
    }
  }
  serial_command_show_list_adder(state, text);
}

void serial_command_warning_show_list_adder(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_warning, "W > " + text);
}

void logReceived(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_received, "M > " + text);
}

void logError(AppState& state, const std::string& text) {
  appendTo(state.Console_data_all, state.Console_data_error, "E > " + text);
}

void logInformation(AppState& state, const std::string& text) { state.Console_data_all.append("I > " + text); }

}  // namespace zirn
