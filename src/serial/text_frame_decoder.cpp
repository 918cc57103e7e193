#include "serial/text_frame_decoder.h"

#include "console/console_log.h"
#include "serial/decoded_sample.h"
#include "state/app_state.h"
#include "state/number_text.h"

#include <array>
#include <string>

namespace zirn {

namespace {

// Far above the longest data line; a tail this long without a line end is
// not a line being received but noise, and must not grow without bound.
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kMaxFields = 10;

using Fields = std::array<double, kMaxFields>;

enum class Verdict { decoded, not_data, corrupted };

// A sample is counted on its IMU line, or on its ORI line while the IMU
// output is off.
void count_sample(AppState& s, TextDecodeResult& r) {
  sample_decoded(s);
  ++r.samples;
}

void store_ori(AppState& s, const Fields& f, TextDecodeResult& r) {
  store_attitude(s, f[0], f[1], f[2]);
  const bool imu_output_on = !s.selected_output_data_types.empty() && s.selected_output_data_types[0];
  if (!imu_output_on) count_sample(s, r);
}

void store_imu_line(AppState& s, const Fields& f, TextDecodeResult& r) {
  store_imu(s, {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, {f[6], f[7], f[8]}, f[9]}, true);
  count_sample(s, r);
}

void store_rot(AppState& s, const Fields& f, TextDecodeResult&) {
  for (std::size_t i = 0; i < 9; ++i) s.ROT_matrix_data[i / 3][i % 3] = f[i];
}

void store_nothing(AppState&, const Fields&, TextDecodeResult&) {}

void store_dq(AppState& s, const Fields& f, TextDecodeResult&) {
  s.dq_w = f[0];
  s.dq_x = f[1];
  s.dq_y = f[2];
  s.dq_z = f[3];
}

void store_dv(AppState& s, const Fields& f, TextDecodeResult&) {
  s.dv_x = f[0];
  s.dv_y = f[1];
  s.dv_z = f[2];
}

struct DataLine {
  std::string_view type;
  std::size_t fields;
  void (*store)(AppState&, const Fields&, TextDecodeResult&);
};

constexpr std::array<DataLine, 6> kDataLines{{
    {"$ORI", 3, store_ori},
    {"$IMU", 10, store_imu_line},
    {"$ROT", 9, store_rot},
    {"$QUAT", 4, store_nothing},  // read as numbers, not kept
    {"$DQ", 4, store_dq},
    {"$DV", 3, store_dv},
}};

// The shape of the sensor's replies to typed commands ("$ID,…", "$OK"):
// "$", a name in capitals, printable text. They pass through the console
// like data but hold no sample, and are not damage.
bool is_reply_line(std::string_view type, std::string_view line) {
  if (type.size() < 2) return false;
  for (char c : type.substr(1))
    if (c < 'A' || c > 'Z') return false;
  for (char c : line)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// One line without its "\n".
Verdict decode_line(AppState& state, std::string_view line, TextDecodeResult& result) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return Verdict::not_data;
  if (line.front() != '$') return Verdict::corrupted;  // the tail of a cut line

  const auto comma = line.find(',');
  const std::string_view type = line.substr(0, comma);
  for (const DataLine& data : kDataLines) {
    if (type != data.type) continue;
    Fields values{};
    bool more = comma != std::string_view::npos;
    std::string_view rest = more ? line.substr(comma + 1) : std::string_view();
    for (std::size_t i = 0; i < data.fields; ++i) {
      if (!more) return Verdict::corrupted;  // too few fields
      const auto next = rest.find(',');
      const auto value = parseReal(rest.substr(0, next));
      if (!value) return Verdict::corrupted;
      values[i] = *value;
      more = next != std::string_view::npos;
      if (more) rest.remove_prefix(next + 1);
    }
    data.store(state, values, result);
    return Verdict::decoded;
  }
  return is_reply_line(type, line) ? Verdict::not_data : Verdict::corrupted;
}

}  // namespace

TextDecodeResult text_frame_decoder(AppState& state, std::string_view chunk) {
  TextDecodeResult result;
  if (state.rx_continue)
    state.rx_text.append(chunk);
  else
    state.rx_text.assign(chunk);

  // Worked on locally, so that nothing the sample hook does can pull the
  // text away mid-line.
  std::string text = std::move(state.rx_text);
  const std::size_t complete = text.rfind('\n') + 1;  // 0 when no line ended
  if (complete > 0) {
    std::string_view lines(text.data(), complete);
    while (!lines.empty()) {
      const auto end = lines.find('\n');
      if (decode_line(state, lines.substr(0, end), result) == Verdict::corrupted) result.corrupted = true;
      lines.remove_prefix(end + 1);
    }
    logReceived(state, text.substr(0, complete));
    text.erase(0, complete);
  }
  if (text.size() > kMaxLineLength) {
    text.clear();
    result.corrupted = true;
  }
  state.rx_text = std::move(text);
  state.rx_continue = !state.rx_text.empty();
  state.rx_complete = state.rx_text.empty();
  if (result.corrupted) logError(state, "Data Corrupted!\r\n");
  return result;
}

}  // namespace zirn
