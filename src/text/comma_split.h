#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zirn {

// The text split at every ",", empty fields kept: "" gives one empty field,
// "a,,b," gives "a", "", "b", "".
std::vector<std::string> splitAtCommas(std::string_view text);

}  // namespace zirn
