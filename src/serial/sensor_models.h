#pragma once
// The sensor models this application supports, by the name their identity
// reply gives.

#include <string_view>

namespace zirn {

inline constexpr std::string_view kAhrsModelName = "ZIRN-Motion-T16";
inline constexpr std::string_view kImuOnlyModelName = "ZIRN-Motion-T16-KX-M";

inline bool isSupportedModel(std::string_view model) { return model == kAhrsModelName || model == kImuOnlyModelName; }

}  // namespace zirn
