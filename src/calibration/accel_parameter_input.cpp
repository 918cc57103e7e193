/*
 * Keeps the text and the number of one input field in step while the user types. Each edit is
 * filtered, then corrected, then read as a number; text that is unfinished stays visible while the
 * last value is kept. Enter takes the number from the text, and leaving the field rewrites the
 * text from the number.
 */
#include "calibration/accel_parameter_input.h"

#include <algorithm>

#include "text/number_text.h"

namespace zirn {

// Other characters are dropped, not treated as an end: "1,5e3" becomes "153".
std::string keepAccelParameterCharacters(std::string_view typed) {
  std::string kept;
  for (char c : typed)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept += c;
  return kept;
}

std::optional<double> accelParameterNumber(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // So "-.5" passes, while "-", "5-" and "1.2.3" do not.
  if (digits == 0 || points > 1) return std::nullopt;
  return decimalValue(text);
}

std::string clampAccelParameterText(std::string_view text) {
  // These are beginnings of a decimal that the user is still typing: "." becomes "0." and "-0.."
  // becomes "-0.", so typing can go on from there.
  static constexpr std::string_view kNegativeStarts[] = {"-.", "-..", "-0..", "-0.-"};
  static constexpr std::string_view kPositiveStarts[] = {".", "..", "0..", "0.-"};
  if (text == "--") return "-";
  if (std::find(std::begin(kNegativeStarts), std::end(kNegativeStarts), text) != std::end(kNegativeStarts))
    return "-0.";
  if (std::find(std::begin(kPositiveStarts), std::end(kPositiveStarts), text) != std::end(kPositiveStarts)) return "0.";
  if (const auto number = accelParameterNumber(text)) {
    // The returned texts are fixed, so they must be changed together with the limit.
    if (*number > kAccelParameterLimit) return "1000";
    if (*number < -kAccelParameterLimit) return "-1000";
  }
  return std::string(text);
}

AccelParameterInput::AccelParameterInput(double value) : text_(numberText(value)), value_(value) {}

const std::string& AccelParameterInput::edit(std::string_view typed) {
  text_ = clampAccelParameterText(keepAccelParameterCharacters(typed));
  // A cleared field or a lone minus counts as zero, but the text stays as typed.
  if (text_.empty() || text_ == "-") {
    value_ = 0.0;
  } else if (const auto number = accelParameterNumber(text_)) {
    value_ = *number;
  }
  return text_;
}

void AccelParameterInput::enter() {
  if (const auto number = accelParameterNumber(text_)) {
    value_ = *number;
    text_ = numberText(value_);
  }
}

// Leftovers such as "1.2.3" disappear here, replaced by the last value that could be read.
void AccelParameterInput::leave() { text_ = numberText(value_); }

}  // namespace zirn
