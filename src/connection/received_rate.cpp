/*
 * Counts samples between readings and turns the count into a rate, while the time of the last
 * sample, kept across readings, tells silence from a slow stream.
 */
#include "connection/received_rate.h"

#include <cmath>

namespace zirn {

void ReceivedRate::streamStarted(Clock::time_point now) {
  streaming_ = true;
  period_start_ = now;
  // Silence counts from the start: a sensor that never sends is marked too.
  last_sample_ = now;
  counted_ = 0;
}

void ReceivedRate::streamStopped() { streaming_ = false; }

void ReceivedRate::samplesArrived(std::size_t count, Clock::time_point now) {
  // An empty batch must not count as a sign of life, or it would put off the silence mark.
  if (!streaming_ || count == 0) return;
  counted_ += count;
  last_sample_ = now;
}

std::optional<ReceivedRateReading> ReceivedRate::reading(Clock::time_point now) {
  if (!streaming_) return std::nullopt;
  const std::chrono::duration<double> period = now - period_start_;
  ReceivedRateReading r;
  // Rounded to the nearest whole: 99 samples in 1.003 s give 99.
  if (period.count() > 0) r.perSecond = int(std::lround(double(counted_) / period.count()));
  r.silent = now - last_sample_ >= kSilenceLimit;
  period_start_ = now;
  counted_ = 0;
  return r;
}

}  // namespace zirn
