#include "serial/text_frame_decoder.h"

#include "state/console_list.h"
#include "text/number_text.h"

#include <algorithm>
#include <array>

namespace zirn {

namespace {

// Far above the longest data line; a tail this long without a line end is
// not a line being received but noise, and must not grow without bound.
constexpr std::size_t kMaxLineLength = 1024;

enum class Verdict { decoded, decoded_after_damage, not_data, corrupted };

struct DataLine {
  std::string_view tag;
  OutputType type;
  std::size_t fields;
};

constexpr std::array<DataLine, 6> kDataLines{{
    {"$ORI", OutputType::ori, 3},
    {"$IMU", OutputType::imu, 10},
    {"$ROT", OutputType::rot, 9},
    {"$QUAT", OutputType::quat, 4},
    {"$DQ", OutputType::dq, 4},
    {"$DV", OutputType::dv, 3},
}};

// The shape of the sensor's replies to typed commands ("$ID,…", "$OK"):
// "$", a name in capitals, printable text. They pass through the console
// like data but hold no sample, and are not damage.
bool isReplyLine(std::string_view tag, std::string_view line) {
  if (tag.size() < 2) return false;
  for (char c : tag.substr(1))
    if (c < 'A' || c > 'Z') return false;
  for (char c : line)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// One line without its "\n"; a data line's values go to `out`.
Verdict decodeLine(std::string_view line, DecodedValues& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return Verdict::not_data;
  // No field holds a "$": one after the start begins a line that followed
  // noise or the tail of a cut line, and is whole.
  if (const auto start = line.rfind('$'); start != 0) {
    if (start == std::string_view::npos) return Verdict::corrupted;
    const Verdict rest = decodeLine(line.substr(start), out);
    return rest == Verdict::decoded ? Verdict::decoded_after_damage : Verdict::corrupted;
  }

  const auto comma = line.find(',');
  const std::string_view tag = line.substr(0, comma);
  for (const DataLine& data : kDataLines) {
    if (tag != data.tag) continue;
    bool more = comma != std::string_view::npos;
    std::string_view rest = more ? line.substr(comma + 1) : std::string_view();
    for (std::size_t i = 0; i < data.fields; ++i) {
      if (!more) return Verdict::corrupted;  // too few fields
      const auto next = rest.find(',');
      const auto value = parseReal(rest.substr(0, next));
      if (!value) return Verdict::corrupted;
      out.values[i] = *value;
      more = next != std::string_view::npos;
      if (more) rest.remove_prefix(next + 1);
    }
    out.type = data.type;
    return Verdict::decoded;
  }
  return isReplyLine(tag, line) ? Verdict::not_data : Verdict::corrupted;
}

}  // namespace

void TextFrameDecoder::closeInstant(DecodeTime& now, DecodedBatch& out) {
  if (open_count_ == 0) return;
  Sample& sample = out.samples.emplace_back();
  sample.decoded_at = now.get();
  for (std::size_t i = 0; i < open_count_; ++i) addToSample(sample.values, open_[i]);
  open_count_ = 0;
  open_types_ = 0;
}

void TextFrameDecoder::reset() {
  tail_.clear();
  open_count_ = 0;
  open_types_ = 0;
  chunk_starts_ = {};
  leading_type_ = kNoType;
}

void TextFrameDecoder::countChunkStart(std::size_t type) {
  // Halved now and then, so that a sensor with another order soon counts more.
  if (++chunk_starts_[type] >= 1024)
    for (unsigned& count : chunk_starts_) count /= 2;
  // The type most chunks began with, once it clearly leads. Found here, once
  // per chunk, rather than for every line.
  const auto most = std::max_element(chunk_starts_.begin(), chunk_starts_.end());
  unsigned others = 0;
  for (const unsigned count : chunk_starts_) others += count;
  others -= *most;
  leading_type_ = *most < 2 || *most <= others ? kNoType : static_cast<std::size_t>(most - chunk_starts_.begin());
}

void TextFrameDecoder::feed(std::string_view chunk, OutputTypeMask enabled, DecodeTime& now,
                            DecodedBatch& out) {
  enabled &= 0x3F;
  // A chunk that begins a line most often begins an instant: the sensor
  // writes an instant at once, and the reader wakes at its first byte.
  bool at_chunk_start = tail_.empty();
  tail_.append(chunk);
  bool corrupted = false;
  const std::size_t complete = tail_.rfind('\n') + 1;  // 0 when no line ended
  if (complete > 0) {
    std::string_view lines(tail_.data(), complete);
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      // Decoded in place; taken back when the line holds no values.
      DecodedValues& decoded = out.decoded.emplace_back();
      const Verdict verdict = decodeLine(lines.substr(0, end), decoded);
      if (verdict == Verdict::corrupted || verdict == Verdict::decoded_after_damage) corrupted = true;
      if (verdict != Verdict::decoded && verdict != Verdict::decoded_after_damage) {
        out.decoded.pop_back();
      } else {
        const auto index = static_cast<std::size_t>(decoded.type);
        const auto type = static_cast<OutputTypeMask>(1u << index);
        if (at_chunk_start) countChunkStart(index);
        // A type the open instant already holds begins the next instant, and
        // so does the type instants begin with: the open one goes out as it
        // is, nothing is dropped. Otherwise the order of the types within an
        // instant does not matter; it holds at most one of each.
        if ((open_types_ & type) || (open_count_ > 0 && leading_type_ == index)) closeInstant(now, out);
        open_[open_count_++] = decoded;
        open_types_ |= type;
        if ((open_types_ & enabled) == enabled) closeInstant(now, out);
      }
      lines.remove_prefix(end + 1);
      at_chunk_start = false;
    }
    std::string& received = out.console.emplace_back(ConsoleLineKind::received, std::string()).line;
    received.reserve(kReceivedPrefix.size() + complete);
    received.append(kReceivedPrefix).append(tail_, 0, complete);
    tail_.erase(0, complete);
  }
  if (tail_.size() > kMaxLineLength) {
    tail_.clear();
    corrupted = true;
  }
  if (corrupted) {
    out.console.push_back({ConsoleLineKind::error, std::string(kErrorPrefix) + "Data Corrupted!\r\n"});
    ++out.error_runs;
  }
}

}  // namespace zirn
