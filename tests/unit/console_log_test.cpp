/*
 * Checks the functions that add prefixed lines to the console lists in AppState. Each adder writes
 * to the all-list and, except for information, to the list of its own kind. Every list starts with
 * a blank line and is cut to 50 entries on its own, so a line may be gone from one list and still
 * stand in another.
 */
#include "state/console_log.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using CategoryList = ConsoleList AppState::*;

// The blank line is an ordinary entry: it takes one of the 50 places and is dropped like any
// other.
TEST(ConsoleLog, EveryListStartsWithOneBlankLine) {
  AppState state;
  for (CategoryList list : {&AppState::Console_data_all, &AppState::Console_data_sent,
                            &AppState::Console_data_received, &AppState::Console_data_warning,
                            &AppState::Console_data_error}) {
    ASSERT_EQ((state.*list).size(), 1u);
    EXPECT_EQ((state.*list).front(), " ");
  }
}

TEST(ConsoleLog, EachKindGoesToTheAllListAndItsOwnListOnly) {
  struct Case {
    void (*adder)(AppState&, const std::string&);
    std::string prefix;
    CategoryList category;  // nullptr: the all-list only
  };
  const Case cases[] = {
      {logSent, "H > ", &AppState::Console_data_sent},
      {logReceived, "M > ", &AppState::Console_data_received},
      {logWarning, "W > ", &AppState::Console_data_warning},
      {logError, "E > ", &AppState::Console_data_error},
      {logInformation, "I > ", nullptr},
  };
  const CategoryList categories[] = {&AppState::Console_data_sent, &AppState::Console_data_received,
                                     &AppState::Console_data_warning, &AppState::Console_data_error};
  for (const auto& c : cases) {
    AppState state;
    c.adder(state, "Sensor Connected.\r\n");
    const std::string line = c.prefix + "Sensor Connected.\r\n";
    ASSERT_EQ(state.Console_data_all.size(), 2u) << c.prefix;
    EXPECT_EQ(state.Console_data_all.back(), line);
    for (CategoryList list : categories) {
      // For information the category is null, which equals none of the four members, so all four
      // lists must still hold just their blank line.
      bool own = list == c.category;
      EXPECT_EQ((state.*list).size(), own ? 2u : 1u) << c.prefix;
      if (own) {
        EXPECT_EQ((state.*list).back(), line);
      }
    }
  }
}

TEST(ConsoleLog, EachListIsBoundedAt50AndTheInitialBlankGoesFirst) {
  AppState state;
  // The blank and 48 lines make 49 entries. The next line fills the list without loss, and the one
  // after it pushes out the blank.
  for (int i = 0; i < 48; ++i) logSent(state, std::to_string(i));
  EXPECT_EQ(state.Console_data_sent.size(), 49u);
  logSent(state, "48");
  EXPECT_EQ(state.Console_data_sent.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.front(), " ");
  logSent(state, "49");
  EXPECT_EQ(state.Console_data_sent.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.front(), "H > 0");
  EXPECT_EQ(state.Console_data_sent[1], "H > 1");
  EXPECT_EQ(state.Console_data_sent.back(), "H > 49");
}

TEST(ConsoleLog, AllListAndCategoryListsDropIndependently) {
  AppState state;
  // A full all-list drops its oldest line while the error list has room.
  for (int i = 0; i < 49; ++i) logInformation(state, "x\r\n");
  logError(state, "Data Corrupted!\r\n");
  EXPECT_EQ(state.Console_data_all.size(), 50u);
  // The blank and 49 information lines had filled the all-list, so the error line pushed out its
  // blank.
  EXPECT_EQ(state.Console_data_all.front(), "I > x\r\n");
  ASSERT_EQ(state.Console_data_error.size(), 2u);
  EXPECT_EQ(state.Console_data_error.front(), " ");

  // Once the error list is full too, each drops its own oldest line.
  for (int i = 0; i < 48; ++i) logError(state, std::to_string(i) + "\r\n");
  // The blank, the first error and the 48 after it make exactly 50, so nothing has been dropped
  // here yet.
  EXPECT_EQ(state.Console_data_error.size(), 50u);
  EXPECT_EQ(state.Console_data_error.front(), " ");
  logError(state, "last\r\n");
  EXPECT_EQ(state.Console_data_error.front(), "E > Data Corrupted!\r\n");
  // The all-list had one information line left at this point, and the last error pushed it out.
  // Both lists now begin with the same line, though each got there by its own count.
  EXPECT_EQ(state.Console_data_all.front(), "E > Data Corrupted!\r\n");

  // The all-list drops a line the error list keeps.
  logInformation(state, "y\r\n");
  EXPECT_EQ(state.Console_data_all.front(), "E > 0\r\n");
  EXPECT_EQ(state.Console_data_error.front(), "E > Data Corrupted!\r\n");
  EXPECT_EQ(state.Console_data_error.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.size(), 1u);
}

TEST(ConsoleLog, AddersAddNoTerminator) {
  AppState state;
  logWarning(state, "careful");
  EXPECT_EQ(state.Console_data_warning.back(), "W > careful");
  // Only the prefix is added, so a caller that wants a line end has to pass it.
  logSent(state, "$GO");
  EXPECT_EQ(state.Console_data_sent.back(), "H > $GO");
}

}  // namespace
}  // namespace zirn
