#include "console/console_filter.h"
#include "console/console_log.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

std::vector<bool> flags(const AppState& s) {
  return {s.console_show_all, s.console_show_sent, s.console_show_received, s.console_show_warning,
          s.console_show_error};
}

TEST(ConsoleFilter, StartsOnTheAllList) {
  AppState state;
  EXPECT_EQ(flags(state), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(shownConsoleLists(state), std::vector<const ConsoleList*>{&state.Console_data_all});
}

TEST(ConsoleFilter, EveryChoiceLeavesExactlyThatFilterSet) {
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

TEST(ConsoleFilter, SeveralFlagsShowTheirListsInFilterOrder) {
  AppState state;  // not reachable by choosing, but the flags are plain fields
  state.console_show_all = false;
  state.console_show_error = true;
  state.console_show_sent = true;
  EXPECT_EQ(shownConsoleLists(state),
            (std::vector<const ConsoleList*>{&state.Console_data_sent, &state.Console_data_error}));
}

}  // namespace
}  // namespace zirn
