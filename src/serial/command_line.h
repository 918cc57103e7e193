#pragma once
// The sensor's line convention: commands "$NAME,arg,...\r\n" and replies of
// the same shape. A reply is what one read of a stated size and timeout
// returned: a longer one is cut, its rest read next time.

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

// "$" + name, each argument after a ",", then "\r\n".
std::string commandLine(std::string_view name, std::initializer_list<std::string_view> args = {});

// A reply field that is missing, or one that does not read as the number
// asked for. It ends the sequence that reads the reply.
class ReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text before the first "\r", split at every ",". An empty text gives
// one empty field.
std::vector<std::string> replyFields(std::string_view text);

struct Reply {
  std::string text;                 // everything the read returned
  std::vector<std::string> fields;  // replyFields(text); field 0 is the tag

  const std::string& field(std::size_t index) const;  // throws ReplyError
  double real(std::size_t index) const;               // throws ReplyError
  long long integer(std::size_t index) const;         // throws ReplyError
};

Reply toReply(std::string text);

}  // namespace zirn
