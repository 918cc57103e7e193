#include "console/console_log.h"
#include "state/app_state.h"

#include "fake_port.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::FakePort;

using CategoryList = ConsoleList AppState::*;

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
      {serial_command_show_list_adder, "H > ", &AppState::Console_data_sent},
      {serial_command_sender_show_list_adder, "H > ", &AppState::Console_data_sent},
      {logReceived, "M > ", &AppState::Console_data_received},
      {serial_command_warning_show_list_adder, "W > ", &AppState::Console_data_warning},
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
  for (int i = 0; i < 48; ++i) serial_command_show_list_adder(state, std::to_string(i));
  EXPECT_EQ(state.Console_data_sent.size(), 49u);
  serial_command_show_list_adder(state, "48");
  EXPECT_EQ(state.Console_data_sent.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.front(), " ");
  serial_command_show_list_adder(state, "49");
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
  EXPECT_EQ(state.Console_data_all.front(), "I > x\r\n");
  ASSERT_EQ(state.Console_data_error.size(), 2u);
  EXPECT_EQ(state.Console_data_error.front(), " ");

  // Once the error list is full too, each drops its own oldest line.
  for (int i = 0; i < 48; ++i) logError(state, std::to_string(i) + "\r\n");
  EXPECT_EQ(state.Console_data_error.size(), 50u);
  EXPECT_EQ(state.Console_data_error.front(), " ");
  logError(state, "last\r\n");
  EXPECT_EQ(state.Console_data_error.front(), "E > Data Corrupted!\r\n");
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
  serial_command_warning_show_list_adder(state, "careful");
  EXPECT_EQ(state.Console_data_warning.back(), "W > careful");
  serial_command_show_list_adder(state, "$GO");
  EXPECT_EQ(state.Console_data_sent.back(), "H > $GO");
}

TEST(ConsoleLog, SenderWritesOnlyToAnOpenPortButAlwaysLogs) {
  AppState state;
  auto port = std::make_shared<FakePort>();
  state.AHRS_port = port;

  serial_command_sender_show_list_adder(state, "$GO\r\n");
  EXPECT_EQ(port->written, "");
  EXPECT_EQ(state.Console_data_sent.back(), "H > $GO\r\n");

  port->open();
  serial_command_sender_show_list_adder(state, "$STOP\r\n");
  EXPECT_EQ(port->written, "$STOP\r\n");
  EXPECT_EQ(state.Console_data_all.back(), "H > $STOP\r\n");
  EXPECT_EQ(state.Console_data_sent.size(), 3u);

  // The placeholder handle is never open: logged, nothing written anywhere.
  state.AHRS_port = std::make_shared<PlaceholderPort>();
  serial_command_sender_show_list_adder(state, "$GO\r\n");
  EXPECT_EQ(state.Console_data_sent.size(), 4u);
}

TEST(ConsoleLog, ARefusedWriteIsLoggedAsSentThenAsAnError) {
  AppState state;
  auto port = std::make_shared<FakePort>();
  port->open();
  port->refuse_writes = true;
  state.AHRS_port = port;

  serial_command_sender_show_list_adder(state, "$GO\r\n");
  ASSERT_EQ(state.Console_data_all.size(), 3u);
  EXPECT_EQ(state.Console_data_all[1], "H > $GO\r\n");
  EXPECT_EQ(state.Console_data_all[2], "E > Port error: Input/output error\r\n");
  EXPECT_EQ(state.Console_data_error.back(), state.Console_data_all[2]);
}

}  // namespace
}  // namespace zirn
