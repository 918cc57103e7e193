#pragma once
// The gyroscope calibration's two pure pieces: the countdown button the user
// waits out, and the check of the sensor's $CALINFO confirmation.

#include <string>
#include <string_view>

namespace zirn {

inline constexpr int kGyroCountdownSeconds = 6;
inline constexpr int kCalInfoReadBytes = 14;
inline constexpr int kCalInfoReadTimeoutMs = 4;
inline constexpr int kCalInfoWaitMs = 5000;

struct CountdownButton {
  bool enabled = false;  // green and pressable; red and disabled before
  std::string text;
};

// The button `elapsed_seconds` whole seconds after it was first shown:
// "OK |  6s" down to "OK |  0s", then enabled "OK" from the seventh second.
CountdownButton countdownButton(int elapsed_seconds);

// Watches what the sensor sends after "$GETCALINFO\r\n". A confirmation,
// "$CALINFO,1,1\r\n" or "$CALINFO,1,0\r\n", counts as one whole line even
// when it arrives in pieces; other lines (the tail of the stopped stream, an
// uncalibrated "$CALINFO,0,...") do not.
class CalInfoReplyCheck {
 public:
  // Takes one read's text; true once a confirmation line is complete.
  bool feed(std::string_view text);
  bool confirmed() const { return confirmed_; }

 private:
  std::string partial_;    // the unfinished last line
  bool overlong_ = false;  // the unfinished line is too long to be a reply
  bool confirmed_ = false;
};

}  // namespace zirn
