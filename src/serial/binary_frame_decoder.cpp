#include "serial/binary_frame_decoder.h"

#include "console/console_log.h"
#include "serial/decoded_sample.h"
#include "state/app_state.h"
#include "state/number_text.h"

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>

namespace zirn {

namespace {

constexpr int kTypes = 6;
constexpr int kImu = 1, kOri = 2, kRot = 3, kDq = 5, kDv = 6;
// Frame sizes with the 4-byte type code, by type.
constexpr std::array<std::size_t, kTypes + 1> kFrameSize{0, 44, 16, 40, 20, 20, 16};
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kTrailerSize = 2;
constexpr double kPi = 3.141592653589793;
// Bytes of a skipped run in which only a whole packet ends the skip: a few
// packets of the largest kind (all six frames: 158 bytes).
constexpr long long kWholePacketSearch = 512;

unsigned char byte_at(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

// The type whose header starts at p, or 0.
int header_at(std::string_view b, std::size_t p) {
  if (b.size() - p < kHeaderSize) return 0;
  const int t = byte_at(b, p);
  if (t < 1 || t > kTypes || b[p + 1] || b[p + 2] || b[p + 3]) return 0;
  return t;
}

// Whether the fewer than four bytes from p to the end could still become a
// header of a type above `above`.
bool could_become_header(std::string_view b, std::size_t p, int above) {
  if (p == b.size()) return true;
  const int t = byte_at(b, p);
  if (t <= above || t > kTypes) return false;
  for (std::size_t q = p + 1; q < b.size(); ++q)
    if (b[q]) return false;
  return true;
}

struct Packet {
  std::size_t length = 0;
  std::array<std::size_t, kTypes + 1> payload{};  // offset of each type's payload, 0 if absent
  long long types = 0;                             // bit t-1 for type t, as output_config
};

enum class Parse { complete, need_more, invalid };

// A packet at pos counts only when the next packet's header, or the end of
// the data, follows it: a packet shifted by a lost byte would otherwise pass
// with misread values, since nothing else in it can be checked.
Parse parse_packet(std::string_view b, std::size_t pos, bool allow_frameless, Packet& out) {
  std::size_t p = pos;
  int last = 0;
  for (;;) {
    if (b.size() - p < kHeaderSize) {
      if (could_become_header(b, p, last)) return Parse::need_more;
      break;
    }
    const int t = header_at(b, p);
    if (t <= last) break;
    if (b.size() - p < kFrameSize[t]) return Parse::need_more;
    out.payload[t] = p + kHeaderSize;
    out.types |= 1LL << (t - 1);
    last = t;
    p += kFrameSize[t];
  }
  if (last == 0 && !allow_frameless) return Parse::invalid;
  if (b.size() - p < kTrailerSize) return Parse::need_more;
  p += kTrailerSize;
  if (b.size() - p < kHeaderSize) {
    if (p < b.size() && !could_become_header(b, p, 0)) return Parse::invalid;
    if (p < b.size()) return Parse::need_more;
  } else if (header_at(b, p) == 0) {
    return Parse::invalid;
  }
  out.length = p - pos;
  return Parse::complete;
}

double value_at(std::string_view b, std::size_t at) {
  const std::uint32_t bits = std::uint32_t{byte_at(b, at)} | std::uint32_t{byte_at(b, at + 1)} << 8 |
                             std::uint32_t{byte_at(b, at + 2)} << 16 | std::uint32_t{byte_at(b, at + 3)} << 24;
  return static_cast<double>(std::bit_cast<float>(bits));
}

double rounded_at(std::string_view b, std::size_t at, int decimals) {
  return roundToDecimals(value_at(b, at), decimals);
}

double degrees_at(std::string_view b, std::size_t at) {
  return roundToDecimals(value_at(b, at) / kPi * 180, 4);
}

void decode_packet(AppState& state, std::string_view b, const Packet& packet, BinaryDecodeResult& result) {
  if (const std::size_t p = packet.payload[kImu]) {
    ImuValues v{};
    for (std::size_t i = 0; i < 3; ++i) {
      v.gyro[i] = rounded_at(b, p + 4 * i, 4);
      v.mag[i] = rounded_at(b, p + 12 + 4 * i, 0);
      v.acc[i] = rounded_at(b, p + 24 + 4 * i, 3);
    }
    v.temperature = rounded_at(b, p + 36, 4);
    store_imu(state, v, false);
  }
  if (const std::size_t p = packet.payload[kOri])
    store_attitude(state, degrees_at(b, p), degrees_at(b, p + 4), degrees_at(b, p + 8));
  if (const std::size_t p = packet.payload[kRot])
    for (std::size_t i = 0; i < 9; ++i) state.ROT_matrix_data[i / 3][i % 3] = value_at(b, p + 4 * i);
  // QUAT: nothing is kept.
  if (const std::size_t p = packet.payload[kDq]) {
    state.dq_w = rounded_at(b, p, 4);
    state.dq_x = rounded_at(b, p + 4, 4);
    state.dq_y = rounded_at(b, p + 8, 4);
    state.dq_z = rounded_at(b, p + 12, 4);
  }
  if (const std::size_t p = packet.payload[kDv]) {
    state.dv_x = rounded_at(b, p, 4);
    state.dv_y = rounded_at(b, p + 4, 4);
    state.dv_z = rounded_at(b, p + 8, 4);
  }
  ++result.packets;
  if (packet.payload[kImu] || packet.payload[kOri]) {
    ++result.samples;
    sample_decoded(state);
  }
}

// Frame types a whole packet has: those of the last good packet, or those
// the settings say are enabled (they may just have changed).
bool is_whole_packet(const AppState& state, long long types) {
  if (types == state.rx_packet_types) return true;
  long long enabled = 0;
  for (std::size_t k = 0; k < state.selected_output_data_types.size(); ++k)
    if (state.selected_output_data_types[k]) enabled |= 1LL << k;
  return types == enabled;
}

// "[36, 73, 77]\r\n"
std::string byte_list(std::string_view bytes) {
  // Each byte's digits followed by ", ", and how many of them it has.
  struct Entry {
    char text[5];
    unsigned char digits;
  };
  static constexpr auto kDecimal = [] {
    std::array<Entry, 256> table{};
    for (int i = 0; i < 256; ++i) {
      Entry& e = table[static_cast<std::size_t>(i)];
      e.digits = static_cast<unsigned char>(i >= 100 ? 3 : i >= 10 ? 2 : 1);
      for (int d = e.digits - 1, v = i; d >= 0; --d, v /= 10) e.text[d] = static_cast<char>('0' + v % 10);
      e.text[e.digits] = ',';
      e.text[e.digits + 1] = ' ';
    }
    return table;
  }();
  // Written straight into a buffer sized for the longest result, then cut to length.
  std::string text(bytes.size() * 5 + 4, '\0');
  char* out = text.data();
  *out++ = '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const Entry& e = kDecimal[byte_at(bytes, i)];
    std::memcpy(out, e.text, 5);
    out += e.digits + 2;
  }
  if (!bytes.empty()) out -= 2;  // no ", " after the last byte
  std::memcpy(out, "]\r\n", 3);
  out += 3;
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace

BinaryDecodeResult binary_frame_decoder(AppState& state, std::string_view chunk) {
  BinaryDecodeResult result;
  if (chunk.empty()) return result;
  logReceived(state, byte_list(chunk));

  // Worked on locally, so that nothing the sample hook does can pull the
  // bytes away mid-packet.
  std::string data = std::move(state.rx_binary_pending);
  data.append(chunk);

  std::size_t pos = 0;
  while (pos < data.size()) {
    Packet packet;
    const bool in_step = state.rx_skipped_bytes == 0;
    const Parse parse = parse_packet(data, pos, in_step, packet);
    if (parse == Parse::need_more) break;
    // After damage the stream is taken up again at a whole packet: the last
    // frames of a damaged one parse too, and alone would make a sample with
    // stale values. Should the frame types have changed unnoticed, any
    // packet serves after a while.
    const bool resyncing = !in_step && state.rx_skipped_bytes < kWholePacketSearch;
    if (parse == Parse::invalid || (resyncing && !is_whole_packet(state, packet.types))) {
      if (state.rx_skipped_bytes++ == 0) {
        logError(state, "Data Corrupted!\r\n");  // once for each skipped run
        result.corrupted = true;
      }
      ++pos;
      continue;
    }
    decode_packet(state, data, packet, result);
    state.rx_packet_types = packet.types;
    state.rx_skipped_bytes = 0;
    pos += packet.length;
  }
  data.erase(0, pos);
  state.rx_binary_pending = std::move(data);
  return result;
}

}  // namespace zirn
