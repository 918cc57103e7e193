#include "serial/command_line.h"

#include "state/number_text.h"

namespace zirn {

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

std::vector<std::string> replyFields(std::string_view text) {
  text = text.substr(0, text.find('\r'));
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    std::size_t comma = text.find(',', start);
    fields.emplace_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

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
  reply.fields = replyFields(reply.text);
  return reply;
}

Reply readReply(SerialPort& port, std::size_t max_bytes, int timeout_ms) {
  return toReply(port.read(max_bytes, timeout_ms));
}

Reply query(SerialPort& port, std::string_view command, std::size_t max_bytes, int timeout_ms) {
  port.write(command);
  return readReply(port, max_bytes, timeout_ms);
}

}  // namespace zirn
