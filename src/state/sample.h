#pragma once
// The values of the sensor's output data types, and one complete sample
// instant of them.

#include <array>
#include <chrono>
#include <optional>

namespace zirn {

using Matrix3 = std::array<std::array<double, 3>, 3>;

struct ImuValues {
  std::array<double, 3> gyro{};
  std::array<double, 3> mag{};
  std::array<double, 3> acc{};
  double temperature = 0.0;
};

struct Attitude {
  double roll = 0.0, pitch = 0.0, yaw = 0.0;  // degrees
};

// The output types one text line or one packet carried; the others unset.
struct SampleValues {
  // Leaves the values unset without clearing them first: decoders make one
  // per sample at the sensor's full rate.
  SampleValues() {}

  std::optional<ImuValues> imu;
  std::optional<Attitude> attitude;
  std::optional<Matrix3> rotation;
  std::optional<std::array<double, 4>> quaternion;
  std::optional<std::array<double, 4>> delta_q;  // w, x, y, z
  std::optional<std::array<double, 3>> delta_v;  // x, y, z
};

// One complete sample instant: the output types that arrived for it.
struct Sample {
  Sample() {}
  Sample(std::chrono::system_clock::time_point at, const SampleValues& v) : decoded_at(at), values(v) {}
  std::chrono::system_clock::time_point decoded_at;
  SampleValues values;
};

}  // namespace zirn
