/*
 * Builds outgoing command lines and reads replies as comma-separated fields by index. real() and
 * integer() fetch their text through field(), so a missing field and an unreadable number both end
 * in a ReplyError.
 */
#include "serial/command_line.h"

#include "text/number_text.h"
#include "text/comma_split.h"

namespace zirn {

// A name "X" with arguments "1" and "2" gives "$X,1,2\r\n"; arguments are not escaped, so a comma
// inside one would start another field.
std::string commandLine(std::string_view name, std::initializer_list<std::string_view> args) {
  std::string line = "$";
  line += name;
  for (std::string_view arg : args) {
    line += ',';
    line += arg;
  }
  line += "\r\n";
  return line;
}

// Text from the first '\r' on is dropped; without one, find() gives npos and the whole text is
// split.
std::vector<std::string> replyFields(std::string_view text) { return splitAtCommas(text.substr(0, text.find('\r'))); }

const std::string& Reply::field(std::size_t index) const {
  if (index >= fields.size())
    throw ReplyError("reply field " + std::to_string(index) + " missing in \"" + text + "\"");
  return fields[index];
}

double Reply::real(std::size_t index) const {
  const std::string& f = field(index);
  if (auto value = parseReal(f)) return *value;
  throw ReplyError("reply field " + std::to_string(index) + " is not a number: \"" + f + "\"");
}

long long Reply::integer(std::size_t index) const {
  const std::string& f = field(index);
  if (auto value = parseInteger(f)) return *value;
  throw ReplyError("reply field " + std::to_string(index) + " is not a whole number: \"" + f + "\"");
}

Reply toReply(std::string text) {
  Reply reply{std::move(text), {}};
  // Split from reply.text, since the parameter has already been moved from.
  reply.fields = replyFields(reply.text);
  return reply;
}

}  // namespace zirn
