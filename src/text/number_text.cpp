#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <system_error>

namespace zirn {

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0.0";  // -0 too

  // Shortest round-trip digits in scientific form: d[.ddd]e±x.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // value = 0.digits × 10^n

  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits.front();
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += (n - 1 < 0) ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

namespace {
// The rounding done on the decimal text, for any value and any count of decimals.
double roundByText(double value, int decimals) {
  char buf[512];
  // A tie needs value·2^(decimals+1) to be whole; then the text with one more
  // decimal is exact and a tie ends in 5. Everything else to_chars rounds right.
  const double scaled = std::ldexp(value, decimals + 1);
  if (scaled == std::floor(scaled) && std::abs(scaled) < 9.0e15) {
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals + 1);
    std::string text(buf, r.ptr);
    if (text.back() == '5') {
      text.pop_back();
      if (decimals == 0) text.pop_back();  // the point
      // Add one unit in the last place to the magnitude.
      int i = static_cast<int>(text.size()) - 1;
      for (; i >= 0; --i) {
        char& c = text[static_cast<std::size_t>(i)];
        if (c == '.' || c == '-') continue;
        if (c == '9') {
          c = '0';
        } else {
          ++c;
          break;
        }
      }
      if (i < 0) {  // all nines: one more digit in front
        const bool negative = text.front() == '-';
        text = (negative ? "-1" : "1") + text.substr(negative ? 1 : 0);
      }
      double out = 0;
      std::from_chars(text.data(), text.data() + text.size(), out);
      return out;
    }
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  double out = 0;
  std::from_chars(buf, r.ptr, out);
  return out;
}
}  // namespace

double roundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // The decoders round every value of every sample, so the usual case is done
  // in binary: with 10^decimals exact, the product's rounding error (from a
  // fused multiply-add) says on which side of a half the exact product lies,
  // and the whole count of units divided by 10^decimals is the double the
  // decimal text reads back as.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
  if (decimals < 0 || decimals >= int(std::size(kPowers))) return roundByText(value, decimals);
  const double scale = kPowers[decimals];
  const double magnitude = std::abs(value);
  const double scaled = magnitude * scale;
  if (!(scaled < 0x1p52) || (magnitude != 0 && magnitude < 0x1p-900)) return roundByText(value, decimals);
  const double whole = static_cast<double>(static_cast<std::int64_t>(scaled));  // the floor: scaled is not negative
  const double above_half = (scaled - whole) - 0.5;  // both steps exact where it matters
  // Off the half, the product's error is too small to cross it.
  const bool up = above_half > 0 || (above_half == 0 && std::fma(magnitude, scale, -scaled) >= 0);
  return std::copysign((whole + (up ? 1 : 0)) / scale, value);
}

namespace {
std::string_view trimmed(std::string_view text) {
  const auto ws = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(ws);
  return text.substr(first, last - first + 1);
}

// At most one sign: from_chars takes a '-' but not a '+', so a '+' is taken
// here and must not be followed by another sign.
std::optional<std::string_view> unsignedOrMinus(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  return text;
}
}  // namespace

std::optional<double> parseReal(std::string_view number) {
  const auto signless = unsignedOrMinus(number);
  if (!signless) return std::nullopt;
  const std::string_view text = *signless;
  // Only plain decimal forms: no hex, no inf/nan words.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as ±infinity, underflow as zero, like any number reader.
    value = decimalValue(text);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<long long> parseInteger(std::string_view number) {
  const auto signless = unsignedOrMinus(number);
  if (!signless) return std::nullopt;
  const std::string_view text = *signless;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

double decimalValue(std::string_view text) {
  static const locale_t c_numbers = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  return strtod_l(std::string(text).c_str(), nullptr, c_numbers);
}

std::string fixedText(double value, int decimals) {
  // to_chars writes what printf would in the "C" format, and only that.
  // The usual number fits a buffer on the stack (the virtual sensor writes
  // some ten per line); the largest double needs 309 digits before the point.
  char buf[64];
  if (const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
      r.ec == std::errc())
    return std::string(buf, r.ptr);
  std::string out(std::size_t(320 + std::max(decimals, 0)), '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
  out.resize(r.ec == std::errc() ? std::size_t(r.ptr - out.data()) : 0);
  return out;
}

}  // namespace zirn
