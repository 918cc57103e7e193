/*
 * Encodes one sample as text lines or as a binary packet. Both encoders walk the output bits in
 * ascending order and take their values from payload(), so the two forms carry the same fields in
 * the same order and differ in number format and angle unit. They use the mask as given; dropping
 * the types a model lacks is left to streamedMask().
 */
#include "simulator/sensor_stream_format.h"

#include "text/number_text.h"

#include <bit>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zirn::sim {

namespace {
constexpr int kAttitudeBits = (1 << kOriBit) | (1 << kRotBit) | (1 << kQuatBit);
constexpr const char* kTextTags[kOutputTypeCount] = {"$IMU", "$ORI", "$ROT", "$QUAT", "$DQ", "$DV"};
// Four bytes of type code plus four per float, so IMU with ten values takes 4 + 10 * 4 = 44. These
// sizes must change together with payload().
constexpr int kFrameSizes[kOutputTypeCount] = {44, 16, 40, 20, 20, 16};

std::vector<double> payload(const Sample& s, int bit, double angle_unit) {
  switch (bit) {
    case kImuBit:
      return {s.gyro.x(), s.gyro.y(), s.gyro.z(), s.mag.x(), s.mag.y(), s.mag.z(),
              s.acc.x(),  s.acc.y(),  s.acc.z(),  s.temperature};
    case kOriBit:
      return {s.roll * angle_unit, s.pitch * angle_unit, s.yaw * angle_unit};
    case kRotBit:
      return {s.rot(0, 0), s.rot(0, 1), s.rot(0, 2), s.rot(1, 0), s.rot(1, 1),
              s.rot(1, 2), s.rot(2, 0), s.rot(2, 1), s.rot(2, 2)};
    case kQuatBit:
      return {s.quat.w(), s.quat.x(), s.quat.y(), s.quat.z()};
    case kDqBit:
      return {s.dq.w(), s.dq.x(), s.dq.y(), s.dq.z()};
    default:
      return {s.dv.x(), s.dv.y(), s.dv.z()};
  }
}

// Decimals per value of a text line: enough to carry the sensor's noise.
std::vector<int> textDecimals(int bit) {
  switch (bit) {
    case kImuBit:
      return {6, 6, 6, 2, 2, 2, 5, 5, 5, 2};
    case kOriBit:
      return {4, 4, 4};
    case kDqBit:
      return {8, 8, 8, 8};
    default:
      // Nine entries cover ROT, the longest type handled here; shorter ones use the first few.
      return std::vector<int>(9, 6);
  }
}

void appendLittleEndian(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
}  // namespace

int streamedMask(int output_mask, SensorKind kind) {
  const int mask = output_mask & ((1 << kOutputTypeCount) - 1);
  return kind == SensorKind::ImuOnly ? mask & ~kAttitudeBits : mask;
}

int frameSize(int bit) { return kFrameSizes[bit]; }

int packetSize(int mask) {
  // Starts with the closing "\r\n". Mask 0b11 gives 2 + 44 + 16 = 62 bytes.
  int size = 2;
  for (int bit = 0; bit < kOutputTypeCount; ++bit)
    if (mask & (1 << bit)) size += kFrameSizes[bit];
  return size;
}

std::string textSample(const Sample& sample, int mask) {
  std::string out;
  for (int bit = 0; bit < kOutputTypeCount; ++bit) {
    if (!(mask & (1 << bit))) continue;
    const std::vector<double> values = payload(sample, bit, 180.0 / std::numbers::pi);
    std::vector<int> decimals = textDecimals(bit);
    out += kTextTags[bit];
    for (std::size_t i = 0; i < values.size(); ++i) {
      out += ',';
      out += fixedText(values[i], decimals[i % decimals.size()]);
    }
    out += "\r\n";
  }
  return out;
}

std::string binaryPacket(const Sample& sample, int mask) {
  std::string out;
  out.reserve(packetSize(mask));
  for (int bit = 0; bit < kOutputTypeCount; ++bit) {
    if (!(mask & (1 << bit))) continue;
    // Type codes count from 1, output bits from 0.
    appendLittleEndian(out, std::uint32_t(bit + 1));
    // Values are narrowed to float first, then sent as that float's bit pattern.
    for (double v : payload(sample, bit, 1.0)) appendLittleEndian(out, std::bit_cast<std::uint32_t>(float(v)));
  }
  out += "\r\n";
  return out;
}

}  // namespace zirn::sim
