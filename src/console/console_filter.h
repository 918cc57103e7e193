#pragma once
// Which console list the log view shows: one at a time.

#include "state/console_list.h"

#include <vector>

namespace zirn {

struct AppState;

void chooseConsoleFilter(AppState& state, ConsoleFilter filter);
bool consoleFilterShown(const AppState& state, ConsoleFilter filter);

// The list the filter picks, as the one list the view shows.
std::vector<const ConsoleList*> shownConsoleLists(const AppState& state);

}  // namespace zirn
