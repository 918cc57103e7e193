#pragma once
// The sensor's output data types as a bit mask: bit k is kOutputTypeNames[k].

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zirn {

inline constexpr std::array<std::string_view, 6> kOutputTypeNames = {"IMU", "ORI", "ROT", "QUAT", "DQ", "DV"};

struct OutputTypes {
  std::vector<bool> flags;  // one per name, as `selected_output_data_types`
  std::string label;        // the set names, each followed by one blank
};

// Bits above the sixth are ignored.
OutputTypes outputTypesFromMask(long long mask);
long long maskFromOutputTypes(const std::vector<bool>& flags);

}  // namespace zirn
