#pragma once
// The settings dialog's output data rate field: whole hertz from 1 to 51,
// and the divider the sensor runs at for a typed rate (1024 / divider Hz).

#include <optional>
#include <string>
#include <string_view>

namespace zirn {

inline constexpr int kSensorBaseRateHz = 1024;
inline constexpr int kLowestRateHz = 1;
inline constexpr int kHighestRateHz = 51;
// The rate the sensor starts at: 1024 / 20 = 51.2 Hz.
inline constexpr int kStartingRateDivider = 20;
inline constexpr const char* kRateFieldHint = "Set ODR";

// The field's filter: drops every character that is not a digit, then
// clamps the number to 1 ... 51 ("60" -> "51", "0" -> "1"); an empty text
// stays empty, a number in range stays as typed.
std::string filterRateText(std::string_view typed);

// 1024 / hz, truncated; hz below 1 counts as 1.
int rateDivider(double hz);
// The whole hertz the sensor runs at with this divider, then " Hz": 20 gives "51 Hz".
std::string rateLabel(int divider);

// What the field edits: the rate and divider that Save sends, and the label
// the field shows.
struct RateFieldState {
  double rate_hz = 51.0;
  int divider = kStartingRateDivider;
  std::string label = kRateFieldHint;
};

class RateField {
 public:
  explicit RateField(RateFieldState state) : state_(std::move(state)) {}

  // The text after an edit, filtered; a non-empty one becomes the rate.
  // The label stays.
  std::string edit(std::string_view typed);
  // Enter: an empty field puts the hint back, otherwise the label names the
  // rate the sensor will run at.
  void enter(std::string_view text);
  // Tab or a click outside the field.
  void leave();

  const RateFieldState& state() const { return state_; }

 private:
  void takeRate(std::string_view digits);

  RateFieldState state_;
};

}  // namespace zirn
