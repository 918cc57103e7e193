/*
 * Turns the raw text of the sensor's stream into a bounded collection of samples, and judges the
 * replies that prepare the sensor for it. Text gathers in the reader until a line end arrives;
 * each line that parses becomes a sample and completes one call. A call can also end without a
 * sample when the reader gives up, so the collection may hold fewer samples than calls. Once an
 * end reason is set, further text is ignored.
 */
#include "calibration/magnetic_collection.h"

#include "serial/command_line.h"
#include "serial/settings_commands.h"
#include "text/number_text.h"

namespace zirn {

namespace {
// A sample line is about 80 characters; anything this long without a line
// end is noise and is dropped rather than kept growing.
constexpr std::size_t kLongestLine = 600;
}  // namespace

const std::vector<ReconfigurationStep>& magneticReconfigurationSteps() {
  static const std::vector<ReconfigurationStep> steps = {
      {commands::setRawData(true), "$RAWDATA,1\r\n", "Kalman Filter Error.\r\n"},
      {commands::setOutConf(0, 1), "$OUTCONF,0,1\r\n", "Output Configuration Error.\r\n"},
      {commands::setOdr(64), "$OK\r\n", "Output Data Rate Error.\r\n"},
      {commands::setMagUse(true), "$MAGUSE,1\r\n", "Magnetometer Usage Error.\r\n"},
  };
  return steps;
}

ReplyVerdict judgeReply(std::string_view text, std::string_view expected) {
  if (text == expected) return ReplyVerdict::Match;
  // Empty text is a prefix of everything and counts as incomplete, as does "$OK\r" for "$OK\r\n".
  // Extra text after the full reply is a mismatch.
  if (expected.starts_with(text)) return ReplyVerdict::Incomplete;
  return ReplyVerdict::Mismatch;
}

std::optional<ImuSample> parseImuLine(std::string_view line) {
  const std::vector<std::string> fields = replyFields(line);
  // The seven values sit in fields 4 to 10, hence at least 11 fields. One unreadable number
  // rejects the whole line.
  if (fields.size() < 11 || fields[0] != "$IMU") return std::nullopt;
  double values[7];
  for (int i = 0; i < 7; ++i) {
    const auto v = parseReal(fields[std::size_t(4 + i)]);
    if (!v) return std::nullopt;
    values[i] = *v;
  }
  return ImuSample{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

std::optional<ImuSample> ImuSampleReader::startCall() {
  failures_ = 0;
  return nextSample();
}

std::optional<ImuSample> ImuSampleReader::feed(std::string_view text) {
  buffer_ += text;
  if (auto sample = nextSample()) return sample;
  // A failure is a feed that yields no sample, even if it brought part of a line; that part stays
  // buffered.
  ++failures_;
  return std::nullopt;
}

std::optional<ImuSample> ImuSampleReader::nextSample() {
  for (std::size_t end; (end = buffer_.find("\r\n")) != std::string::npos;) {
    // The first line end after an overlong stretch closes only the tail of that junk, so this
    // piece is dropped unparsed and the next line is read normally.
    const bool junk = overlong_;
    overlong_ = false;
    std::optional<ImuSample> sample = junk ? std::nullopt : parseImuLine(std::string_view(buffer_).substr(0, end));
    buffer_.erase(0, end + 2);
    if (sample) return sample;
  }
  if (buffer_.size() > kLongestLine) {
    overlong_ = true;
    buffer_.erase(0, buffer_.size() - 1);  // keep a possible "\r"
  }
  return std::nullopt;
}

MagneticSampleCollection::MagneticSampleCollection(double start_s) : last_sample_s_(start_s) {}

void MagneticSampleCollection::feed(std::string_view text, double now_s) {
  if (!running()) return;
  std::optional<ImuSample> sample = reader_.feed(text);
  // One read may bring several lines. Three samples count as three calls and share the same now_s,
  // and lines left over when the last call is made are not added.
  while (sample) {
    add(*sample, now_s);
    finishCall();
    if (!running()) return;
    sample = reader_.startCall();  // lines that came together
  }
  if (reader_.gaveUp()) {
    finishCall();
    if (!running()) return;
    // The returned value can be ignored: the search before it has already used up every complete
    // line, so this only resets the failure count.
    reader_.startCall();
  }
  // Silence is measured from the last sample, not the last byte, so a stream of unparsable text
  // also ends the run.
  if (now_s - last_sample_s_ >= kSilenceLimitS) end_ = End::Silent;
}

void MagneticSampleCollection::cancel() {
  if (running()) end_ = End::Cancelled;
}

void MagneticSampleCollection::add(const ImuSample& s, double now_s) {
  samples_.magX.push_back(s.mag_x);
  samples_.magY.push_back(s.mag_y);
  samples_.magZ.push_back(s.mag_z);
  samples_.accX.push_back(s.acc_x);
  samples_.accY.push_back(s.acc_y);
  samples_.accZ.push_back(s.acc_z);
  latest_ = s;
  last_sample_s_ = now_s;
}

void MagneticSampleCollection::finishCall() {
  if (++calls_ >= kCalls) end_ = End::AllCallsMade;
}

}  // namespace zirn
