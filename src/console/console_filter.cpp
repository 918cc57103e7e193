#include "console/console_filter.h"

#include "state/app_state.h"

namespace zirn {

namespace {
const ConsoleList& listOf(const ConsoleState& console, ConsoleFilter filter) {
  switch (filter) {
    case ConsoleFilter::sent: return console.Console_data_sent;
    case ConsoleFilter::received: return console.Console_data_received;
    case ConsoleFilter::warning: return console.Console_data_warning;
    case ConsoleFilter::error: return console.Console_data_error;
    case ConsoleFilter::all: break;
  }
  return console.Console_data_all;
}
}  // namespace

void chooseConsoleFilter(ConsoleState& console, ConsoleFilter filter) { console.console_filter = filter; }

bool consoleFilterShown(const ConsoleState& console, ConsoleFilter filter) { return console.console_filter == filter; }

std::vector<const ConsoleList*> shownConsoleLists(const ConsoleState& console) {
  return {&listOf(console, console.console_filter)};
}

}  // namespace zirn
