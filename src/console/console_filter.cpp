#include "console/console_filter.h"

#include "state/app_state.h"

namespace zirn {

namespace {
template <typename State>
auto& flagOf(State& state, ConsoleFilter filter) {
  switch (filter) {
    case ConsoleFilter::sent: return state.console_show_sent;
    case ConsoleFilter::received: return state.console_show_received;
    case ConsoleFilter::warning: return state.console_show_warning;
    case ConsoleFilter::error: return state.console_show_error;
    case ConsoleFilter::all: break;
  }
  return state.console_show_all;
}

const ConsoleList& listOf(const AppState& state, ConsoleFilter filter) {
  switch (filter) {
    case ConsoleFilter::sent: return state.Console_data_sent;
    case ConsoleFilter::received: return state.Console_data_received;
    case ConsoleFilter::warning: return state.Console_data_warning;
    case ConsoleFilter::error: return state.Console_data_error;
    case ConsoleFilter::all: break;
  }
  return state.Console_data_all;
}
}  // namespace

void chooseConsoleFilter(AppState& state, ConsoleFilter filter) {
  for (ConsoleFilter f : kConsoleFilters) flagOf(state, f) = (f == filter);
}

bool consoleFilterShown(const AppState& state, ConsoleFilter filter) { return flagOf(state, filter); }

std::vector<const ConsoleList*> shownConsoleLists(const AppState& state) {
  std::vector<const ConsoleList*> lists;
  for (ConsoleFilter f : kConsoleFilters)
    if (flagOf(state, f)) lists.push_back(&listOf(state, f));
  return lists;
}

}  // namespace zirn
