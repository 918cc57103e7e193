#pragma once
// Builds what the sensor sends in high-speed mode: frames of little-endian
// floats behind a type code, and packets of frames plus two closing bytes.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace zirn::testing {

enum FrameType : char { IMU = 1, ORI = 2, ROT = 3, QUAT = 4, DQ = 5, DV = 6 };

inline std::string float_bytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
  return out;
}

inline std::string frame(FrameType type, std::initializer_list<float> payload) {
  std::string out{static_cast<char>(type), '\0', '\0', '\0'};
  for (float v : payload) out += float_bytes(v);
  return out;
}

inline std::string packet(std::initializer_list<std::string> frames, std::string closing = "\r\n") {
  std::string out;
  for (const auto& f : frames) out += f;
  return out + closing;
}

}  // namespace zirn::testing
