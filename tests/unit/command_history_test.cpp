/*
 * Checks how a list of entered lines is walked with older and newer. The caller passes the text
 * now in the box to older; the first step of a walk keeps it as the draft, and newer returns it
 * after the newest line. No value means the box should stay as it is, and record ends a walk.
 */
#include "console/command_history.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(CommandHistory, UpWalksBackAndStopsAtTheOldest) {
  CommandHistory h;
  EXPECT_EQ(h.older("draft"), std::nullopt);
  h.record("$GETID");
  h.record("$GO");
  EXPECT_EQ(h.older("half typed"), "$GO");
  EXPECT_EQ(h.older("$GO"), "$GETID");
  EXPECT_EQ(h.older("$GETID"), std::nullopt);
}

TEST(CommandHistory, DownWalksForwardThenGivesBackTheDraft) {
  CommandHistory h;
  EXPECT_EQ(h.newer(), std::nullopt);
  h.record("$GETID");
  h.record("$GO");
  h.older("half typed");
  h.older("$GO");
  EXPECT_EQ(h.newer(), "$GO");
  EXPECT_EQ(h.newer(), "half typed");
  EXPECT_EQ(h.newer(), std::nullopt);
  EXPECT_EQ(h.older("again"), "$GO");  // a new walk keeps the new draft
  EXPECT_EQ(h.newer(), "again");
}

TEST(CommandHistory, SkipsEmptyLinesAndImmediateRepeats) {
  CommandHistory h;
  h.record("$GO");
  h.record("");
  h.record("$GO");
  h.record("$STOP");
  h.record("$GO");
  EXPECT_EQ(h.size(), 3u);
}

TEST(CommandHistory, RecordingEndsTheWalk) {
  CommandHistory h;
  h.record("a");
  h.record("b");
  h.older("");
  h.older("b");
  h.record("c");
  EXPECT_EQ(h.newer(), std::nullopt);
  EXPECT_EQ(h.older(""), "c");
}

TEST(CommandHistory, ForgetsTheOldestBeyondTheBound) {
  CommandHistory h;
  // The loop runs once more than the bound, so "0" is dropped and "1" is the oldest line left.
  for (std::size_t i = 0; i <= CommandHistory::kBound; ++i) h.record(QString::number(i));
  EXPECT_EQ(h.size(), CommandHistory::kBound);
  std::optional<QString> oldest;
  for (auto line = h.older(""); line; line = h.older(*line)) oldest = line;
  EXPECT_EQ(oldest, "1");
}

}  // namespace
}  // namespace zirn
