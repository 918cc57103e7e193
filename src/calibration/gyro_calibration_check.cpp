#include "calibration/gyro_calibration_check.h"

namespace zirn {

namespace {
// Nothing the check waits for is longer; a longer unfinished line is noise.
constexpr std::size_t kLongestLine = 64;

bool isConfirmation(std::string_view line) { return line == "$CALINFO,1,1" || line == "$CALINFO,1,0"; }
}  // namespace

CountdownButton countdownButton(int elapsed_seconds) {
  const int count = kGyroCountdownSeconds - elapsed_seconds;
  if (count < 0) return {true, "OK"};
  return {false, "OK |  " + std::to_string(count) + "s"};
}

bool CalInfoReplyCheck::feed(std::string_view text) {
  if (confirmed_) return true;
  partial_ += text;
  for (std::size_t end; (end = partial_.find("\r\n")) != std::string::npos;) {
    const bool match = !overlong_ && isConfirmation(std::string_view(partial_).substr(0, end));
    partial_.erase(0, end + 2);
    overlong_ = false;
    if (match) {
      confirmed_ = true;
      partial_.clear();
      return true;
    }
  }
  if (partial_.size() > kLongestLine) {
    // Keep a possible "\r" for the next read; the rest of this line is junk.
    overlong_ = true;
    partial_.erase(0, partial_.size() - 1);
  }
  return false;
}

}  // namespace zirn
