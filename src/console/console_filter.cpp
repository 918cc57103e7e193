#include "console/console_filter.h"

#include "state/app_state.h"

namespace zirn {

namespace {
const ConsoleList& listOf(const ConsoleState& console, ConsoleFilter filter) {
  switch (filter) {
    case ConsoleFilter::sent: return console.sent;
    case ConsoleFilter::received: return console.received;
    case ConsoleFilter::warning: return console.warning;
    case ConsoleFilter::error: return console.error;
    case ConsoleFilter::all: break;
  }
  return console.all;
}
}  // namespace

void chooseConsoleFilter(ConsoleState& console, ConsoleFilter filter) { console.filter = filter; }

bool consoleFilterShown(const ConsoleState& console, ConsoleFilter filter) { return console.filter == filter; }

std::vector<const ConsoleList*> shownConsoleLists(const ConsoleState& console) {
  return {&listOf(console, console.filter)};
}

}  // namespace zirn
