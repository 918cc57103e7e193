#pragma once
// The six inputs of the accelerometer parameter dialog: what a typed text
// becomes, and the value being edited behind it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zirn {

inline constexpr double kAccelParameterLimit = 1000.0;

// Keeps the characters an input takes: digits, '-' and '.'.
std::string keepAccelParameterCharacters(std::string_view typed);

// The range filter over a whole new text: a number above 1000 or below -1000
// is clipped to "1000" / "-1000", the beginnings "--", "-." and "." are
// settled ("-", "-0.", "0."), and anything else is kept as typed.
std::string clampAccelParameterText(std::string_view text);

// An optional leading '-', then digits with at most one point and at least
// one digit (".5", "5." and "-.5" are numbers; "1-2" is not).
std::optional<double> accelParameterNumber(std::string_view text);

// One input: the text it shows and the value being edited.
class AccelParameterInput {
 public:
  // Showing the value in canonical form, or a text left from an earlier edit.
  explicit AccelParameterInput(double value);
  AccelParameterInput(std::string text, double value) : text_(std::move(text)), value_(value) {}

  // An edit that leaves `typed` in the box (characters filtered, then the
  // range filter); returns the text the box shows after it.
  const std::string& edit(std::string_view typed);
  // Enter: a number becomes the value and the box shows it in canonical form.
  void enter();
  // Tab or a click outside: the box shows the value in canonical form.
  void leave();

  const std::string& text() const { return text_; }
  double value() const { return value_; }

 private:
  std::string text_;
  double value_;
};

}  // namespace zirn
