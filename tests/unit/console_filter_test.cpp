#include "console/console_filter.h"
#include "state/console_log.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(ConsoleFilter, StartsOnTheAllList) {
  AppState state;
  EXPECT_EQ(state.console.filter, ConsoleFilter::all);
  for (ConsoleFilter f : kConsoleFilters) EXPECT_EQ(consoleFilterShown(state.console, f), f == ConsoleFilter::all);
  EXPECT_EQ(shownConsoleLists(state.console), std::vector<const ConsoleList*>{&state.console.all});
}

TEST(ConsoleFilter, EveryChoiceLeavesExactlyThatFilterSet) {
  for (ConsoleFilter from : kConsoleFilters) {
    for (ConsoleFilter to : kConsoleFilters) {
      AppState state;
      chooseConsoleFilter(state.console, from);
      chooseConsoleFilter(state.console, to);
      for (ConsoleFilter f : kConsoleFilters)
        EXPECT_EQ(consoleFilterShown(state.console, f), f == to) << int(from) << " then " << int(to) << ": " << int(f);
    }
  }
}

TEST(ConsoleFilter, ShowsTheChosenCategoryList) {
  AppState state;
  logError(state.console, "Data Corrupted!\r\n");
  const std::pair<ConsoleFilter, const ConsoleList*> expected[] = {
      {ConsoleFilter::sent, &state.console.sent},
      {ConsoleFilter::received, &state.console.received},
      {ConsoleFilter::warning, &state.console.warning},
      {ConsoleFilter::error, &state.console.error},
      {ConsoleFilter::all, &state.console.all},
  };
  for (auto [filter, list] : expected) {
    chooseConsoleFilter(state.console, filter);
    EXPECT_EQ(shownConsoleLists(state.console), std::vector<const ConsoleList*>{list}) << int(filter);
  }
}

TEST(ConsoleFilter, OneListIsShownWhateverWasChosenBefore) {
  // One filter value: two lists at once cannot be asked for any more.
  AppState state;
  chooseConsoleFilter(state.console, ConsoleFilter::error);
  chooseConsoleFilter(state.console, ConsoleFilter::sent);
  EXPECT_EQ(shownConsoleLists(state.console), std::vector<const ConsoleList*>{&state.console.sent});
}

}  // namespace
}  // namespace zirn
