/*
 * Checks that the console's filter is a single choice held in AppState and that it decides which
 * of the state's line lists is shown. chooseConsoleFilter changes the choice, while
 * consoleFilterShown and shownConsoleLists only derive their answers from it. Lists are compared
 * by address, so the tests prove which list is shown, whatever lines it holds.
 */
#include "console/console_filter.h"
#include "state/console_log.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(ConsoleFilter, StartsOnTheAllList) {
  AppState state;
  EXPECT_EQ(state.console_filter, ConsoleFilter::all);
  for (ConsoleFilter f : kConsoleFilters) EXPECT_EQ(consoleFilterShown(state, f), f == ConsoleFilter::all);
  EXPECT_EQ(shownConsoleLists(state), std::vector<const ConsoleList*>{&state.Console_data_all});
}

TEST(ConsoleFilter, EveryChoiceLeavesExactlyThatFilterSet) {
  // Every ordered pair is tried, including choosing the same filter twice, which must leave it set
  // rather than switch it off.
  for (ConsoleFilter from : kConsoleFilters) {
    for (ConsoleFilter to : kConsoleFilters) {
      AppState state;
      chooseConsoleFilter(state, from);
      chooseConsoleFilter(state, to);
      for (ConsoleFilter f : kConsoleFilters)
        EXPECT_EQ(consoleFilterShown(state, f), f == to) << int(from) << " then " << int(to) << ": " << int(f);
    }
  }
}

TEST(ConsoleFilter, ShowsTheChosenCategoryList) {
  AppState state;
  // This line goes to the all-list and the error list, so both hold the same text and only their
  // addresses tell them apart.
  logError(state, "Data Corrupted!\r\n");
  const std::pair<ConsoleFilter, const ConsoleList*> expected[] = {
      {ConsoleFilter::sent, &state.Console_data_sent},
      {ConsoleFilter::received, &state.Console_data_received},
      {ConsoleFilter::warning, &state.Console_data_warning},
      {ConsoleFilter::error, &state.Console_data_error},
      {ConsoleFilter::all, &state.Console_data_all},
  };
  for (auto [filter, list] : expected) {
    chooseConsoleFilter(state, filter);
    EXPECT_EQ(shownConsoleLists(state), std::vector<const ConsoleList*>{list}) << int(filter);
  }
}

TEST(ConsoleFilter, OneListIsShownWhateverWasChosenBefore) {
  // One filter value: two lists at once cannot be asked for any more.
  AppState state;
  chooseConsoleFilter(state, ConsoleFilter::error);
  chooseConsoleFilter(state, ConsoleFilter::sent);
  EXPECT_EQ(shownConsoleLists(state), std::vector<const ConsoleList*>{&state.Console_data_sent});
}

}  // namespace
}  // namespace zirn
