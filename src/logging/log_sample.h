#pragma once

#include "state/sample.h"

#include <chrono>
#include <vector>

namespace zirn {

// One complete sample instant as the logger receives it: the values of all
// output types of that instant and the time it was decoded.
struct LogSample {
  std::chrono::system_clock::time_point decodedAt;
  double roll = 0.0, pitch = 0.0, yaw = 0.0;
  double gyroX = 0.0, gyroY = 0.0, gyroZ = 0.0;
  double magX = 0.0, magY = 0.0, magZ = 0.0;
  double accX = 0.0, accY = 0.0, accZ = 0.0;
  double temperature = 0.0;
};

// Turns decoded sample instants into rows. A row always has every column:
// an output type the instant did not carry (ORI off, say) keeps the value
// the last instant that carried it had, as the device's latest values do.
class LogRowBuilder {
 public:
  const LogSample& rowFor(const Sample& sample);
  // The device's latest attitude changed without a sample (a model without
  // one connected): later rows carry this one.
  void carryAttitude(double roll, double pitch, double yaw) { row_.roll = roll, row_.pitch = pitch, row_.yaw = yaw; }

 private:
  LogSample row_;
};

}  // namespace zirn
