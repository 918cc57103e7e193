/*
 * Copies out the fields in one pass from comma to comma.
 */
#include "text/comma_split.h"

namespace zirn {

std::vector<std::string> splitAtCommas(std::string_view text) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // After the last comma the count is npos - start, which substr cuts to what remains.
    fields.emplace_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace zirn
