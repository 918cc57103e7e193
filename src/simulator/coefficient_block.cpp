/*
 * Converts a 3x3 matrix and three offsets to a 48-byte block and back, rounding each value to
 * float precision on the way out.
 */
#include "simulator/coefficient_block.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zirn::sim {

std::string packCoefficientBlock(const MagCoefficients& c) {
  std::string out;
  out.reserve(kCoefficientBlockSize);
  auto put = [&out](double v) {
    const auto bits = std::bit_cast<std::uint32_t>(float(v));
    // Lowest byte first: 1.0 has the bits 0x3F800000 and goes out as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
  };
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) put(c.matrix(r, col));
  for (int i = 0; i < 3; ++i) put(c.offset[i]);
  return out;
}

std::optional<MagCoefficients> unpackCoefficientBlock(std::string_view block) {
  if (block.size() != kCoefficientBlockSize) return std::nullopt;
  double values[12];
  for (int k = 0; k < 12; ++k) {
    std::uint32_t bits = 0;
    // The cast to an unsigned byte matters: a negative char would be sign-extended and overwrite
    // the higher bytes.
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t(std::uint8_t(block[4 * k + i])) << (8 * i);
    values[k] = std::bit_cast<float>(bits);
    if (!std::isfinite(values[k])) return std::nullopt;
  }
  MagCoefficients c;
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) c.matrix(r, col) = values[3 * r + col];
  c.offset = {values[9], values[10], values[11]};
  return c;
}

}  // namespace zirn::sim
