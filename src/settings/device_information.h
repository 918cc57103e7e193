#pragma once
// The device information dialog's text: the identity read at connect time.

#include <string>
#include <string_view>

namespace zirn {

// Three lines: model, firmware version, serial number.
std::string deviceInformationText(std::string_view model, std::string_view firmware, std::string_view serial);

}  // namespace zirn
