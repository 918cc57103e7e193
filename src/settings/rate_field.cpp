/*
 * Turns typed text into a rate and a divider, and the divider back into a label. Both edit and
 * enter filter the text before takeRate stores it, while the label waits for enter or leave. The
 * label is computed from the divider, so it can differ from what was typed: 50 gives 1024 / 50 =
 * 20.48, divider 20 and "51 Hz".
 */
#include "settings/rate_field.h"

#include <algorithm>
#include <cmath>

namespace zirn {

namespace {
// The value of a text of digits, saturated above the highest rate so that a
// long run of digits cannot overflow.
int digitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // The value is at most 51 before each step and so at most 519 after it; "999" returns 52 at
    // its second digit.
    if (value > kHighestRateHz) return kHighestRateHz + 1;
  }
  return value;
}
}  // namespace

std::string filterRateText(std::string_view typed) {
  std::string digits;
  for (char c : typed)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty()) return digits;
  const int value = digitsValue(digits);
  if (value > kHighestRateHz) return std::to_string(kHighestRateHz);
  if (value < kLowestRateHz) return std::to_string(kLowestRateHz);
  // Leading zeros survive: "007" stays as typed and counts as 7.
  return digits;
}

int rateDivider(double hz) { return int(std::trunc(kSensorBaseRateHz / std::max(hz, double(kLowestRateHz)))); }

std::string rateLabel(int divider) { return std::to_string(kSensorBaseRateHz / std::max(divider, 1)) + " Hz"; }

std::string RateField::edit(std::string_view typed) {
  std::string text = filterRateText(typed);
  if (!text.empty()) takeRate(text);
  return text;
}

void RateField::enter(std::string_view text) {
  const std::string digits = filterRateText(text);
  if (digits.empty()) {
    // Only the label changes; the rate and divider last taken stay in force.
    state_.label = kRateFieldHint;
    return;
  }
  takeRate(digits);
  leave();
}

void RateField::leave() { state_.label = rateLabel(state_.divider); }

// Expects filtered digits, as digitsValue does not check its characters.
void RateField::takeRate(std::string_view digits) {
  state_.rate_hz = digitsValue(digits);
  state_.divider = rateDivider(state_.rate_hz);
}

}  // namespace zirn
