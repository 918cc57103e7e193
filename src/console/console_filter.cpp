/*
 * Turns the filter stored in AppState into a pointer to one of its console lists, looked up anew
 * on each call.
 */
#include "console/console_filter.h"

#include "state/app_state.h"

namespace zirn {

namespace {
const ConsoleList& listOf(const AppState& state, ConsoleFilter filter) {
  switch (filter) {
    case ConsoleFilter::sent: return state.Console_data_sent;
    case ConsoleFilter::received: return state.Console_data_received;
    case ConsoleFilter::warning: return state.Console_data_warning;
    case ConsoleFilter::error: return state.Console_data_error;
    case ConsoleFilter::all: break;
  }
  // `all` ends here, as would a value outside the enumerators.
  return state.Console_data_all;
}
}  // namespace

void chooseConsoleFilter(AppState& state, ConsoleFilter filter) { state.console_filter = filter; }

bool consoleFilterShown(const AppState& state, ConsoleFilter filter) { return state.console_filter == filter; }

std::vector<const ConsoleList*> shownConsoleLists(const AppState& state) {
  // Points into `state` and copies no lines, so the pointer must not outlive it.
  return {&listOf(state, state.console_filter)};
}

}  // namespace zirn
