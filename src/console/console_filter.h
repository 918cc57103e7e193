#pragma once
// Which console list the log view shows. Exactly one flag is set after any
// choice: choosing a filter clears the other four.

#include <vector>

namespace zirn {

struct AppState;
class ConsoleList;

enum class ConsoleFilter { all, sent, received, warning, error };
inline constexpr ConsoleFilter kConsoleFilters[] = {ConsoleFilter::all, ConsoleFilter::sent, ConsoleFilter::received,
                                                    ConsoleFilter::warning, ConsoleFilter::error};

void chooseConsoleFilter(AppState& state, ConsoleFilter filter);
bool consoleFilterShown(const AppState& state, ConsoleFilter filter);

// The lists whose flags are set, in filter order; the view shows their
// lines one list after the other.
std::vector<const ConsoleList*> shownConsoleLists(const AppState& state);

}  // namespace zirn
