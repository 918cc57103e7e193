#include "state/console_log.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using CategoryList = ConsoleList ConsoleState::*;

TEST(ConsoleLog, EveryListStartsWithOneBlankLine) {
  AppState state;
  for (CategoryList list : {&ConsoleState::all, &ConsoleState::sent,
                            &ConsoleState::received, &ConsoleState::warning,
                            &ConsoleState::error}) {
    ASSERT_EQ((state.console.*list).size(), 1u);
    EXPECT_EQ((state.console.*list).front(), " ");
  }
}

TEST(ConsoleLog, EachKindGoesToTheAllListAndItsOwnListOnly) {
  struct Case {
    void (*adder)(ConsoleState&, const std::string&);
    std::string prefix;
    CategoryList category;  // nullptr: the all-list only
  };
  const Case cases[] = {
      {logSent, "H > ", &ConsoleState::sent},
      {logReceived, "M > ", &ConsoleState::received},
      {logWarning, "W > ", &ConsoleState::warning},
      {logError, "E > ", &ConsoleState::error},
      {logInformation, "I > ", nullptr},
  };
  const CategoryList categories[] = {&ConsoleState::sent, &ConsoleState::received,
                                     &ConsoleState::warning, &ConsoleState::error};
  for (const auto& c : cases) {
    AppState state;
    c.adder(state.console, "Sensor Connected.\r\n");
    const std::string line = c.prefix + "Sensor Connected.\r\n";
    ASSERT_EQ(state.console.all.size(), 2u) << c.prefix;
    EXPECT_EQ(state.console.all.back(), line);
    for (CategoryList list : categories) {
      bool own = list == c.category;
      EXPECT_EQ((state.console.*list).size(), own ? 2u : 1u) << c.prefix;
      if (own) {
        EXPECT_EQ((state.console.*list).back(), line);
      }
    }
  }
}

TEST(ConsoleLog, EachListIsBoundedAt50AndTheInitialBlankGoesFirst) {
  AppState state;
  for (int i = 0; i < 48; ++i) logSent(state.console, std::to_string(i));
  EXPECT_EQ(state.console.sent.size(), 49u);
  logSent(state.console, "48");
  EXPECT_EQ(state.console.sent.size(), 50u);
  EXPECT_EQ(state.console.sent.front(), " ");
  logSent(state.console, "49");
  EXPECT_EQ(state.console.sent.size(), 50u);
  EXPECT_EQ(state.console.sent.front(), "H > 0");
  EXPECT_EQ(state.console.sent[1], "H > 1");
  EXPECT_EQ(state.console.sent.back(), "H > 49");
}

TEST(ConsoleLog, AllListAndCategoryListsDropIndependently) {
  AppState state;
  // A full all-list drops its oldest line while the error list has room.
  for (int i = 0; i < 49; ++i) logInformation(state.console, "x\r\n");
  logError(state.console, "Data Corrupted!\r\n");
  EXPECT_EQ(state.console.all.size(), 50u);
  EXPECT_EQ(state.console.all.front(), "I > x\r\n");
  ASSERT_EQ(state.console.error.size(), 2u);
  EXPECT_EQ(state.console.error.front(), " ");

  // Once the error list is full too, each drops its own oldest line.
  for (int i = 0; i < 48; ++i) logError(state.console, std::to_string(i) + "\r\n");
  EXPECT_EQ(state.console.error.size(), 50u);
  EXPECT_EQ(state.console.error.front(), " ");
  logError(state.console, "last\r\n");
  EXPECT_EQ(state.console.error.front(), "E > Data Corrupted!\r\n");
  EXPECT_EQ(state.console.all.front(), "E > Data Corrupted!\r\n");

  // The all-list drops a line the error list keeps.
  logInformation(state.console, "y\r\n");
  EXPECT_EQ(state.console.all.front(), "E > 0\r\n");
  EXPECT_EQ(state.console.error.front(), "E > Data Corrupted!\r\n");
  EXPECT_EQ(state.console.error.size(), 50u);
  EXPECT_EQ(state.console.sent.size(), 1u);
}

TEST(ConsoleLog, AddersAddNoTerminator) {
  AppState state;
  logWarning(state.console, "careful");
  EXPECT_EQ(state.console.warning.back(), "W > careful");
  logSent(state.console, "$GO");
  EXPECT_EQ(state.console.sent.back(), "H > $GO");
}

}  // namespace
}  // namespace zirn
