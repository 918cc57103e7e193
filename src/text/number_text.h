#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zirn {

// The shortest text that reads back as the same double, in the ECMAScript
// number form, with ".0" added when there is neither a point nor an exponent.
std::string numberText(double value);

// value written with `decimals` decimals (halfway cases away from zero,
// judged on the exact double) and read back.
double roundToDecimals(double value, int decimals);

// Number reading as the sensor's replies and typed commands need it: the
// whole text (surrounding white space allowed) must be the number.
std::optional<double> parseReal(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

// The value of a text already known to be a plain decimal number (sign,
// digits, point, exponent), read with a point whatever the C library's
// number format is: Qt switches that to the desktop's, and a comma there
// would stop strtod at the point. Too large reads as +-infinity, too small
// as zero.
double decimalValue(std::string_view text);

// value with `decimals` decimals, as printf's "%.*f" writes it in the "C"
// number format (which the sensor and the log files use everywhere).
std::string fixedText(double value, int decimals);

}  // namespace zirn
