#include "serial/binary_frame_decoder.h"

#include "state/console_list.h"
#include "text/number_text.h"

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace zirn {

namespace {

constexpr int kTypes = 6;
constexpr int kImu = 1, kOri = 2, kRot = 3, kQuat = 4, kDq = 5, kDv = 6;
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

OutputTypeMask bit_of(int type) { return OutputTypeMask{1} << (type - 1); }

// Whether the fewer than four bytes from p to the end could still become a
// header of one of the types in `wanted`.
bool could_become_header(std::string_view b, std::size_t p, OutputTypeMask wanted) {
  if (p == b.size()) return true;
  const int t = byte_at(b, p);
  if (t < 1 || t > kTypes || !(wanted & bit_of(t))) return false;
  for (std::size_t q = p + 1; q < b.size(); ++q)
    if (b[q]) return false;
  return true;
}

constexpr OutputTypeMask kAllTypes = 0x3F;

struct Packet {
  std::size_t length = 0;
  std::array<std::size_t, kTypes + 1> payload{};  // offset of each type's payload, 0 if absent
  OutputTypeMask types = 0;                        // bit t-1 for type t
};

enum class Parse { complete, need_more, invalid };

// What may follow a packet: the next packet's header or a text reply. A
// packet shifted by a lost byte would otherwise pass with misread values,
// since nothing else in it can be checked. With `at_end_waits` a packet at
// the very end of the data waits for the bytes that could confirm it.
Parse check_follower(std::string_view b, std::size_t p, bool at_end_waits) {
  if (b.size() - p >= kHeaderSize) return header_at(b, p) != 0 || b[p] == '$' ? Parse::complete : Parse::invalid;
  if (p == b.size()) return Parse::complete;
  if (b[p] != '$' && !could_become_header(b, p, kAllTypes)) return Parse::invalid;
  return at_end_waits ? Parse::need_more : Parse::complete;
}

std::optional<std::size_t> text_line_at(std::string_view b, std::size_t pos);

// Whether the next header or reply begins up to four bytes before p: then
// the packet ending at p is one that lost bytes, its end read from the next.
// A "line" that ends at p is the packet's own: a '$' among its last value's
// bytes before its "\r\n", not a reply (none is that short).
bool shifted_end(std::string_view b, std::size_t pos, std::size_t p) {
  for (std::size_t k = 1; k <= kHeaderSize && p - k > pos; ++k) {
    if (header_at(b, p - k) != 0) return true;
    const std::optional<std::size_t> line = text_line_at(b, p - k);
    if (line && (*line == 0 || p - k + *line > p)) return true;
  }
  return false;
}

// A packet of exactly the enabled types, in any order, cut at the length
// they give: it needs no following header to end it, and stray bytes after
// it do not spoil it.
Parse parse_configured(std::string_view b, std::size_t pos, OutputTypeMask enabled, Packet& out) {
  if (enabled == 0) return Parse::invalid;
  std::size_t frames_end = pos;
  for (int t = 1; t <= kTypes; ++t)
    if (enabled & bit_of(t)) frames_end += kFrameSize[t];
  std::size_t p = pos;
  while (p < frames_end) {
    const OutputTypeMask missing = enabled & ~out.types;
    if (b.size() - p < kHeaderSize) return could_become_header(b, p, missing) ? Parse::need_more : Parse::invalid;
    const int t = header_at(b, p);
    if (t == 0 || !(missing & bit_of(t)) || p + kFrameSize[t] > frames_end) return Parse::invalid;
    if (b.size() - p < kFrameSize[t]) return Parse::need_more;
    out.payload[t] = p + kHeaderSize;
    out.types |= bit_of(t);
    p += kFrameSize[t];
  }
  if (b.size() - p < kTrailerSize) return Parse::need_more;
  p += kTrailerSize;
  const Parse follower = check_follower(b, p, false);
  if (follower == Parse::invalid && shifted_end(b, pos, p)) return follower;
  out.length = p - pos;
  return Parse::complete;
}

// A packet found by its headers alone, each type at most once, in any order,
// for when the frames do not match the enabled types (settings changed
// behind the application's back). It ends where no further header follows.
Parse parse_by_headers(std::string_view b, std::size_t pos, bool allow_frameless, Packet& out) {
  std::size_t p = pos;
  for (;;) {
    const OutputTypeMask unseen = kAllTypes & ~out.types;
    if (b.size() - p < kHeaderSize) {
      if (could_become_header(b, p, unseen)) return Parse::need_more;
      break;
    }
    const int t = header_at(b, p);
    if (t == 0 || !(unseen & bit_of(t))) break;
    if (b.size() - p < kFrameSize[t]) return Parse::need_more;
    out.payload[t] = p + kHeaderSize;
    out.types |= bit_of(t);
    p += kFrameSize[t];
  }
  if (out.types == 0 && !allow_frameless) return Parse::invalid;
  if (b.size() - p < kTrailerSize) return Parse::need_more;
  p += kTrailerSize;
  // Two bytes alone that may begin the next packet or reply wait for what
  // follows: taken as closing bytes they would eat a header, byte by byte
  // when the stream trickles in.
  if (out.types == 0 && p == b.size())
    for (std::size_t q = p - kTrailerSize; q < p; ++q)
      if ((byte_at(b, q) >= 1 && byte_at(b, q) <= kTypes) || b[q] == '$') return Parse::need_more;
  const Parse follower = check_follower(b, p, true);
  if (follower != Parse::complete) return follower;
  out.length = p - pos;
  return Parse::complete;
}

// Bytes of a text reply ("$...\r\n") the sensor may send between packets.
constexpr std::size_t kLongestTextLine = 256;

// The length of the text line at pos with its "\r\n", 0 while it may still
// come, or nothing when the bytes there are no text line.
std::optional<std::size_t> text_line_at(std::string_view b, std::size_t pos) {
  if (b[pos] != '$') return std::nullopt;
  for (std::size_t p = pos + 1; p < b.size() && p - pos < kLongestTextLine; ++p) {
    const unsigned char c = byte_at(b, p);
    if (c == '\r') {
      if (p + 1 == b.size()) return 0;
      return b[p + 1] == '\n' ? std::optional<std::size_t>(p + 2 - pos) : std::nullopt;
    }
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  return b.size() - pos < kLongestTextLine ? std::optional<std::size_t>(0) : std::nullopt;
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

// The packet's frames as decoded values, in type order, with the rounding
// each kind of value gets.
void decodePacket(std::string_view b, const Packet& packet, std::vector<DecodedValues>& out) {
  if (const std::size_t p = packet.payload[kImu]) {
    DecodedValues& d = out.emplace_back();
    d.type = OutputType::imu;
    for (std::size_t i = 0; i < 3; ++i) {
      d.values[i] = rounded_at(b, p + 4 * i, 4);            // gyro
      d.values[3 + i] = rounded_at(b, p + 12 + 4 * i, 0);   // mag
      d.values[6 + i] = rounded_at(b, p + 24 + 4 * i, 3);   // acc
    }
    d.values[9] = rounded_at(b, p + 36, 4);  // temperature
  }
  if (const std::size_t p = packet.payload[kOri])
    out.push_back({OutputType::ori, {degrees_at(b, p), degrees_at(b, p + 4), degrees_at(b, p + 8)}});
  if (const std::size_t p = packet.payload[kRot]) {
    DecodedValues& d = out.emplace_back();
    d.type = OutputType::rot;
    for (std::size_t i = 0; i < 9; ++i) d.values[i] = value_at(b, p + 4 * i);
  }
  if (const std::size_t p = packet.payload[kQuat])
    out.push_back({OutputType::quat, {value_at(b, p), value_at(b, p + 4), value_at(b, p + 8), value_at(b, p + 12)}});
  if (const std::size_t p = packet.payload[kDq])
    out.push_back({OutputType::dq, {rounded_at(b, p, 4), rounded_at(b, p + 4, 4), rounded_at(b, p + 8, 4),
                                    rounded_at(b, p + 12, 4)}});
  if (const std::size_t p = packet.payload[kDv])
    out.push_back({OutputType::dv, {rounded_at(b, p, 4), rounded_at(b, p + 4, 4), rounded_at(b, p + 8, 4)}});
}

}  // namespace

// Frame types a whole packet has: those of the last good packet, or those
// the settings say are enabled (they may just have changed).
bool BinaryFrameDecoder::isWholePacket(OutputTypeMask types, OutputTypeMask enabled) const {
  return types == last_types_ || types == enabled;
}

std::string byteList(std::string_view bytes, std::string_view prefix) {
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
  std::string text(prefix.size() + bytes.size() * 5 + 4, '\0');
  char* out = text.data();
  if (!prefix.empty()) std::memcpy(out, prefix.data(), prefix.size());
  out += prefix.size();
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

void BinaryFrameDecoder::reset() {
  pending_.clear();
  skipped_ = 0;
}

void BinaryFrameDecoder::feed(std::string_view chunk, OutputTypeMask enabled,
                              DecodeTime& now, DecodedBatch& out) {
  if (chunk.empty()) return;
  out.console.push_back({ConsoleLineKind::received, byteList(chunk, kReceivedPrefix)});
  enabled &= 0x3F;

  // With nothing held back the chunk is parsed where it lies; only an
  // unfinished packet at its end is kept.
  const bool in_place = pending_.empty();
  if (!in_place) pending_.append(chunk);
  const std::string_view data = in_place ? chunk : std::string_view(pending_);
  std::size_t pos = 0;
  while (pos < data.size()) {
    if (const std::optional<std::size_t> line = text_line_at(data, pos)) {
      if (*line == 0) break;  // the rest of the line is still to come
      out.console.push_back({ConsoleLineKind::received, std::string(kReceivedPrefix) + std::string(data.substr(pos, *line))});
      pos += *line;
      continue;
    }
    const bool in_step = skipped_ == 0;
    Packet packet;
    Parse parse = parse_configured(data, pos, enabled, packet);
    if (parse == Parse::invalid) {
      packet = Packet{};
      parse = parse_by_headers(data, pos, in_step, packet);
    }
    if (parse == Parse::need_more) break;
    // After damage the stream is taken up again at a whole packet: the last
    // frames of a damaged one parse too, and alone would make a sample with
    // stale values. Should the frame types have changed unnoticed, any
    // packet serves after a while.
    const bool resyncing = !in_step && skipped_ < kWholePacketSearch;
    if (parse == Parse::invalid || (resyncing && !isWholePacket(packet.types, enabled))) {
      if (skipped_++ == 0) {
        // Once for each skipped run.
        out.console.push_back({ConsoleLineKind::error, std::string(kErrorPrefix) + "Data Corrupted!\r\n"});
        ++out.error_runs;
      }
      ++pos;
      continue;
    }
    // Two closing bytes alone (frameless) carry nothing to decode.
    if (packet.types != 0) {
      const std::size_t first = out.decoded.size();
      decodePacket(data, packet, out.decoded);
      Sample& sample = out.samples.emplace_back();
      sample.decoded_at = now.get();
      for (std::size_t i = first; i < out.decoded.size(); ++i) addToSample(sample.values, out.decoded[i]);
    }
    last_types_ = packet.types;
    skipped_ = 0;
    pos += packet.length;
  }
  if (in_place)
    pending_.assign(data.substr(pos));
  else
    pending_.erase(0, pos);
}

}  // namespace zirn
