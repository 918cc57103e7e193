#include "console/console_log.h"
#include "recording_port.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(ConsoleLog, EachListIsBoundedAt50AndTheInitialBlankGoesFirst) {
  AppState state;
  ASSERT_EQ(state.Console_data_sent.size(), 1u);
  EXPECT_EQ(state.Console_data_sent.front(), " ");

  for (int i = 0; i < 48; ++i) serial_command_show_list_adder(state, std::to_string(i));
  EXPECT_EQ(state.Console_data_sent.size(), 49u);
  serial_command_show_list_adder(state, "48");
  EXPECT_EQ(state.Console_data_sent.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.front(), " ");
  serial_command_show_list_adder(state, "49");
  EXPECT_EQ(state.Console_data_sent.size(), 50u);
  EXPECT_EQ(state.Console_data_sent.front(), "H > 0");
  EXPECT_EQ(state.Console_data_sent.back(), "H > 49");
}

TEST(ConsoleLog, AllListAndCategoryListsDropIndependently) {
  AppState state;
  for (int i = 0; i < 49; ++i) logInformation(state, "x\r\n");
  EXPECT_EQ(state.Console_data_all.size(), 50u);
  EXPECT_EQ(state.Console_data_error.size(), 1u);  // "I > " lines only reach the all-list

  logError(state, "Data Corrupted!\r\n");
  EXPECT_EQ(state.Console_data_all.size(), 50u);
  EXPECT_EQ(state.Console_data_all.front(), "I > x\r\n");
  EXPECT_EQ(state.Console_data_all.back(), "E > Data Corrupted!\r\n");
  ASSERT_EQ(state.Console_data_error.size(), 2u);
  EXPECT_EQ(state.Console_data_error.front(), " ");
  EXPECT_EQ(state.Console_data_error.back(), "E > Data Corrupted!\r\n");

  serial_command_warning_show_list_adder(state, "careful");  // no terminator added
  EXPECT_EQ(state.Console_data_warning.back(), "W > careful");
  logReceived(state, "$ID\r\n");
  EXPECT_EQ(state.Console_data_received.back(), "M > $ID\r\n");
}

TEST(ConsoleLog, SenderWritesOnlyToAnOpenPortButAlwaysLogs) {
  AppState state;
  auto port = std::make_shared<RecordingPort>();
  state.AHRS_port = port;

  serial_command_sender_show_list_adder(state, "$GO\r\n");
  EXPECT_EQ(port->written, "");
  EXPECT_EQ(state.Console_data_sent.back(), "H > $GO\r\n");

  port->open();
  serial_command_sender_show_list_adder(state, "$STOP\r\n");
  EXPECT_EQ(port->written, "$STOP\r\n");
  EXPECT_EQ(state.Console_data_all.back(), "H > $STOP\r\n");
  EXPECT_EQ(state.Console_data_sent.size(), 3u);
}

}  // namespace
}  // namespace zirn
