/*
 * Copies the flat values of one decoded line or frame into the matching part of a sample, so calls
 * with different types build up one instant and a repeated type overwrites its part.
 */
#include "serial/decoded_batch.h"

namespace zirn {

void addToSample(SampleValues& sample, const DecodedValues& decoded) {
  const auto& v = decoded.values;
  switch (decoded.type) {
    case OutputType::imu:
      sample.imu = ImuValues{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, v[9]};
      break;
    case OutputType::ori:
      // Only the first three values are read, since a decoder may leave the rest unset.
      sample.attitude = Attitude{v[0], v[1], v[2]};
      break;
    case OutputType::rot:
      sample.rotation = Matrix3{{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}};
      break;
    case OutputType::quat:
      sample.quaternion = std::array<double, 4>{v[0], v[1], v[2], v[3]};
      break;
    case OutputType::dq:
      sample.delta_q = std::array<double, 4>{v[0], v[1], v[2], v[3]};
      break;
    case OutputType::dv:
      sample.delta_v = std::array<double, 3>{v[0], v[1], v[2]};
      break;
  }
}

}  // namespace zirn
