#pragma once
// Which console list the log view shows: one at a time.

#include "state/console_list.h"

#include <vector>

namespace zirn {

struct ConsoleState;

void chooseConsoleFilter(ConsoleState& console, ConsoleFilter filter);
bool consoleFilterShown(const ConsoleState& console, ConsoleFilter filter);

// The list the filter picks, as the one list the view shows.
std::vector<const ConsoleList*> shownConsoleLists(const ConsoleState& console);

}  // namespace zirn
