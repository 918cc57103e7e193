#pragma once
// The received-sample rate shown beside GO / STOP, so a sensor that falls
// silent while streaming does not go unnoticed.

#include <chrono>
#include <cstddef>
#include <optional>

namespace zirn {

struct ReceivedRateReading {
  int perSecond = 0;
  // No sample for the silence limit while the stream should be running.
  bool silent = false;
};

class ReceivedRate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kSilenceLimit{2};

  void streamStarted(Clock::time_point now);
  void streamStopped();
  void samplesArrived(std::size_t count, Clock::time_point now);

  // Closes the counting period that began with the last reading (or the
  // stream's start) and rates it per second; nothing while stopped.
  std::optional<ReceivedRateReading> reading(Clock::time_point now);

 private:
  bool streaming_ = false;
  Clock::time_point period_start_{};
  Clock::time_point last_sample_{};
  std::size_t counted_ = 0;
};

}  // namespace zirn
