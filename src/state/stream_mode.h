#pragma once

#include <cstdint>

namespace zirn {

// How the sensor streams: comma-separated text lines at low speed, packets
// of binary frames at high speed. `none` until the settings are known.
enum class StreamMode { none, text, binary };

// Output data types as bits: bit k is kOutputTypeNames[k] (IMU, ORI, ROT,
// QUAT, DQ, DV), as the sensor's output configuration numbers them.
using OutputTypeMask = std::uint32_t;

}  // namespace zirn
