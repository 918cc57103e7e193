/*
 * Checks both directions of the text protocol: commandLine builds an outgoing line, and
 * replyFields splits the first line of an answer, which toReply wraps for access by position.
 * Absent fields and unreadable numbers surface only when a field is asked for, as ReplyError.
 */
#include "serial/command_line.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(CommandLine, DollarNameCommaArgumentsCrLf) {
  EXPECT_EQ(commandLine("GETSTATEINFO"), "$GETSTATEINFO\r\n");
  EXPECT_EQ(commandLine("SETMAGUSE", {"1"}), "$SETMAGUSE,1\r\n");
  EXPECT_EQ(commandLine("SETACCELPARAMS", {"0.0", "0.0", "0.0", "1.0", "1.0", "1.0"}),
            "$SETACCELPARAMS,0.0,0.0,0.0,1.0,1.0,1.0\r\n");
}

TEST(ReplyFields, FirstLineSplitAtEveryComma) {
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"$ID,ZIRN-Motion-T16,1.2.0,00042\r\n", {"$ID", "ZIRN-Motion-T16", "1.2.0", "00042"}},
      {"", {""}},                                     // a read that timed out
      {"$A,1\r\n$B,2\r\n", {"$A", "1"}},              // only the first line
      {"$A,1\n$B,2", {"$A", "1\n$B", "2"}},           // lines end at "\r" only
      {"$A,,3,\r\n", {"$A", "", "3", ""}},            // empty fields are fields
      {"\r\n$A,1\r\n", {""}},
      {"$STATE,100,LS,3,Y,N,1,1,1", {"$STATE", "100", "LS", "3", "Y", "N", "1", "1", "1"}},  // cut reply
  };
  for (const auto& c : cases) EXPECT_EQ(replyFields(c.text), c.fields) << c.text;
}

TEST(Reply, MissingFieldsAndBadNumbersRaiseReplyError) {
  // Position 0 is the name, so these nine fields end at position 8 and asking for 9 throws.
  Reply state = toReply("$STATE,100,LS,3,Y,N,1,1,1\r\n");
  EXPECT_EQ(state.real(1), 100.0);
  EXPECT_EQ(state.field(2), "LS");
  EXPECT_EQ(state.integer(3), 3);
  EXPECT_THROW(state.field(9), ReplyError);
  EXPECT_THROW(state.real(9), ReplyError);

  // Splitting empty text still gives one empty field. Position 0 therefore exists, but it cannot
  // be read as a number.
  Reply empty = toReply("");
  EXPECT_EQ(empty.field(0), "");
  EXPECT_THROW(empty.field(1), ReplyError);
  EXPECT_THROW(empty.real(0), ReplyError);

  for (std::string bad : {"", " ", "abc", "1.5x", "inf", "nan", "0x10", "1 2"}) {
    Reply reply = toReply("$R," + bad + "\r\n");
    EXPECT_THROW(reply.real(1), ReplyError) << bad;
    EXPECT_THROW(reply.integer(1), ReplyError) << bad;
  }
  EXPECT_EQ(toReply("$R,-1.5e2\r\n").real(1), -150.0);
  // A whole number written with a fraction is refused as an integer, although real would read it.
  EXPECT_THROW(toReply("$R,4.0\r\n").integer(1), ReplyError);
}

}  // namespace
}  // namespace zirn
