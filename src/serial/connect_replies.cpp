/*
 * Sends a command, takes the answer in one blocking read and splits its first line into fields
 * read by index. A missing or unreadable field raises ReplyError, so callers never go on with an
 * invented value.
 */
#include "serial/connect_replies.h"

#include "state/app_state.h"
#include "state/number_text.h"

#include <array>

namespace zirn {

const std::string& Reply::field(std::size_t index) const {
  if (index >= fields.size())
    throw ReplyError("reply has " + std::to_string(fields.size()) + " fields, field " + std::to_string(index) +
                     " asked for");
  return fields[index];
}

double Reply::real(std::size_t index) const {
  const std::string& text = field(index);
  if (auto value = parseReal(text)) return *value;
  throw ReplyError("field " + std::to_string(index) + " is not a number: " + text);
}

long long Reply::integer(std::size_t index) const {
  const std::string& text = field(index);
  if (auto value = parseInteger(text)) return *value;
  throw ReplyError("field " + std::to_string(index) + " is not an integer: " + text);
}

Reply parseReply(std::string text) {
  Reply reply{std::move(text), {}};
  // The view is on reply.text, since text has been moved from; with no "\r" the whole text is the
  // line.
  const std::string_view line = std::string_view(reply.text).substr(0, reply.text.find('\r'));
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    // After the last comma the count is clamped to the end, so "A,1," gives "A", "1" and an empty
    // field.
    reply.fields.emplace_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return reply;
}

Reply query(SerialPort& port, std::string_view command, std::size_t max_bytes, int timeout_ms) {
  port.write(command);
  return parseReply(port.read(max_bytes, timeout_ms));
}

void applyOutputMask(AppState& state, long long mask) {
  static const std::array<const char*, 6> names = {"IMU ", "ORI ", "ROT ", "QUAT ", "DQ ", "DV "};
  state.selected_output_data_types.assign(names.size(), false);
  state.output_types_label.clear();
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Mask 5 sets entries 0 and 2 and gives the label "IMU ROT "; bits above 5 are ignored.
    const bool set = (mask >> k) & 1;
    state.selected_output_data_types[k] = set;
    if (set) state.output_types_label += names[k];
  }
}

}  // namespace zirn
