/*
 * Plays a sensor on a clock that moves when advanceTo is called. Host bytes gather into command
 * lines or a coefficient block, and the answers join the streamed samples in outbox_, a queue of
 * bursts stamped with the time each is due. takeOutput then hands over what is due by now_.
 * Incoming bytes are taken to arrive at now_, so the owner brings the clock up to date before
 * passing them in. Random faults draw from a generator of their own, seeded from the options.
 */
#include "simulator/virtual_sensor.h"

#include "simulator/coefficient_block.h"
#include "simulator/sensor_stream_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zirn::sim {

namespace {
constexpr double kReplyLatency = 0.001;   // s, the sensor's time to answer
constexpr double kCutGap = 0.002;         // s between the two parts of a cut burst
constexpr double kBlockTimeout = 0.5;     // s to wait for the coefficient block
constexpr std::size_t kMaxLineLength = 256;
constexpr std::size_t kRecentCommands = 256;

SensorSettings startingSettings(const SensorOptions& options) {
  SensorSettings s = SensorSettings::factory(options.kind);
  if (options.rate_hz && *options.rate_hz > 0.0) {
    // The divider is the base rate over the wanted rate, rounded. A rate above twice the base
    // rounds to 0 and is lifted to 1, since a zero divider would give a zero sample period, by
    // which runSamples divides.
    s.hs_divider = s.ls_divider = std::clamp(int(std::lround(kBaseRateHz / *options.rate_hz)), 1, kBaseRateHz);
  }
  if (options.high_speed) s.high_speed = *options.high_speed;
  if (options.output_mask) s.output_mask = *options.output_mask & ((1 << kOutputTypeCount) - 1);
  return s;
}
}  // namespace

VirtualSensor::VirtualSensor(SensorOptions options)
    : options_(std::move(options)),
      factory_(SensorSettings::factory(options_.kind)),
      saved_(startingSettings(options_)),
      settings_(saved_),
      model_(options_.still, options_.seed),
      fault_rng_(options_.seed ^ 0x5eed5eed5eedULL) {
  unplug_at_ = options_.faults.unplug_after_s;
  if (options_.streaming) startStream();
}

bool VirtualSensor::chance(double probability) {
  // The zero test comes first, so a fault that is switched off draws no number and leaves the
  // sequence for the others unchanged.
  return probability > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(fault_rng_) < probability;
}

void VirtualSensor::receive(std::string_view bytes) {
  if (unplugged_) return;
  counters_.bytes_received += static_cast<long long>(bytes.size());
  for (char c : bytes) {
    // Length alone ends a block, because its raw bytes may include '\n'. Bytes after it in the
    // same call go back to line collection.
    if (block_started_) {
      block_ += c;
      if (block_.size() == kCoefficientBlockSize) finishCoefficientBlock();
    } else if (c == '\n') {
      endLine();
    } else if (line_.size() < kMaxLineLength) {
      line_ += c;
    } else {
      // The excess is dropped up to the next '\n', where endLine answers the whole line with one
      // $ERR.
      line_overflow_ = true;
    }
  }
}

void VirtualSensor::endLine() {
  std::string line = std::move(line_);
  line_.clear();
  if (line_overflow_) {
    line_overflow_ = false;
    reply("$ERR");
    return;
  }
  // Noted before the '\r' is removed, or "\r\n" would count as a link check too.
  const bool bare_line_feed = line.empty();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    // A bare "\n" is the host checking the link; "\r\n" ends a coefficient block.
    if (bare_line_feed) ++counters_.line_feeds_received;
    return;
  }
  ++counters_.commands_received;
  if (counters_.recent_commands.size() == kRecentCommands)
    counters_.recent_commands.erase(counters_.recent_commands.begin());
  counters_.recent_commands.push_back(line);

  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  // What follows the last comma, even if empty: "A,1," gives three fields. A line without commas
  // gives one, so fields[0] exists.
  fields.push_back(line.substr(start));

  const auto fault = options_.faults.reply_faults.find(fields[0]);
  if (fault != options_.faults.reply_faults.end() && fault->second == ReplyFault::Refuse) {
    reply("$ERR");
    return;
  }
  if (fault != options_.faults.reply_faults.end()) reply_fault_ = fault->second;
  handleCommand(fields);
  // A command that sent no reply would otherwise leave its fault to the next one.
  reply_fault_.reset();
}

void VirtualSensor::setFaults(SensorFaults faults) { options_.faults = std::move(faults); }

void VirtualSensor::holdStill(bool still) {
  if (still) {
    model_.motion().hold(now_);
  } else {
    model_.motion().release(now_);
  }
}

void VirtualSensor::finishCoefficientBlock() {
  const std::optional<MagCoefficients> c = unpackCoefficientBlock(block_);
  // Cleared for good and bad blocks alike, so that the next byte is read as command text.
  block_started_.reset();
  block_.clear();
  if (!c) {
    // Values that are not numbers would wreck every later reading.
    reply("$ERR");
    return;
  }
  settings_.mag_matrix = c->matrix;
  settings_.mag_offset = c->offset;
  settings_.mag_calibrated = true;
  reply("$OK");
}

void VirtualSensor::reply(std::string text, bool query) {
  const SensorFaults& f = options_.faults;
  // The first reply of a command uses up the fault; a second one would go out normally.
  const std::optional<ReplyFault> fault = std::exchange(reply_fault_, std::nullopt);
  if (fault == ReplyFault::Withhold) return;
  if (chance(f.missing_reply_probability)) return;
  double due = now_ + kReplyLatency;
  // The draw comes before the Late test, so a forced late reply takes the same number from the
  // generator as any other.
  if (chance(f.late_reply_probability) || fault == ReplyFault::Late) due += f.late_reply_delay_s;
  if (query && f.long_replies) {
    while (text.size() < 88) text += ",0";
  }
  text += "\r\n";
  ++counters_.replies_sent;
  if (fault == ReplyFault::Split) {
    // "$OK\r\n" has 5 bytes, so "$O" goes first and "K\r\n" follows after the gap.
    const std::size_t half = text.size() / 2;
    send(due, text.substr(0, half));
    send(due + f.split_gap_s, text.substr(half));
    return;
  }
  send(due, std::move(text));
}

void VirtualSensor::send(double due, std::string bytes) {
  if (silenced()) return;
  // A burst due at 2.001 behind one due at 2.5 waits until 2.5. The readers of the queue stop at
  // the first burst not yet due, so it must stay sorted.
  if (!outbox_.empty()) due = std::max(due, outbox_.back().due);  // never overtakes
  const SensorFaults& f = options_.faults;
  if (chance(f.garbage_probability)) {
    std::uniform_int_distribution<int> length(1, 12), byte(0, 255);
    std::string garbage(std::size_t(length(fault_rng_)), '\0');
    for (char& c : garbage) c = char(byte(fault_rng_));
    outbox_.push_back({due, std::move(garbage)});
  }
  if (bytes.size() > 1 && chance(f.cut_probability)) {
    // Cutting between 1 and size - 1 leaves neither part empty, which is why a single byte is not
    // cut.
    const auto cut = std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(fault_rng_);
    outbox_.push_back({due, bytes.substr(0, cut)});
    outbox_.push_back({due + kCutGap, bytes.substr(cut)});
  } else {
    outbox_.push_back({due, std::move(bytes)});
  }
}

// Sample n falls n periods after stream_start_, so the first comes one period after this call.
void VirtualSensor::startStream() {
  streaming_ = true;
  stream_start_ = now_;
  stream_index_ = 0;
  last_sample_time_ = now_;
}

void VirtualSensor::runSamples(double until, bool listened) {
  if (!streaming_) return;
  const double period = samplePeriod();
  const int mask = streamedMask(settings_.output_mask, options_.kind);
  if (!listened) {
    // Nobody hears them: count them, skip the work.
    const auto due = (long long)std::floor((until - stream_start_) / period);
    // With a start of 0, a period of 0.01 and until at 0.055, due is 5; if 2 samples had passed, 3
    // are added.
    if (due > stream_index_) {
      if (mask && !silenced()) counters_.samples_sent += due - stream_index_;
      stream_index_ = due;
      // Keeps dt at one period for the next heard sample, instead of the whole unheard gap.
      last_sample_time_ = stream_start_ + double(due) * period;
    }
    return;
  }
  // Each time is worked out from the index, not by adding periods up, so rounding errors do not
  // pile up in a long stream.
  for (double t; (t = stream_start_ + double(stream_index_ + 1) * period) <= until;) {
    ++stream_index_;
    const double dt = t - last_sample_time_;
    last_sample_time_ = t;
    // The index has already moved on, so the stream keeps its pace while nothing is sent.
    if (!mask || silenced()) continue;
    if (!options_.faults.frozen_readings || !last_sample_) last_sample_ = model_.measure(t, dt, settings_);
    const Sample& sample = *last_sample_;
    send(t, settings_.high_speed ? binaryPacket(sample, mask) : textSample(sample, mask));
    ++counters_.samples_sent;
    if (sample_observer_) sample_observer_(t, sample);
  }
}

void VirtualSensor::advanceTo(double t, bool listened) {
  // Step from one timed event (unplugging, giving up on a coefficient block)
  // to the next, so each happens at its own moment.
  constexpr double kNever = std::numeric_limits<double>::infinity();
  while (now_ <= t) {
    const double unplug_time = !unplugged_ && unplug_at_ ? *unplug_at_ : kNever;
    const double block_deadline = block_started_ ? *block_started_ + kBlockTimeout : kNever;
    // From 1.0 to 3.0 with an unplug at 2.0, the first pass runs samples to 2.0 and unplugs; the
    // second moves the clock to 3.0 and leaves.
    const double step = std::min({t, unplug_time, block_deadline});
    if (!unplugged_) runSamples(step, listened);
    now_ = std::max(now_, step);
    if (unplug_time <= step) {
      unplug();
    } else if (block_deadline <= step) {
      block_started_.reset();
      block_.clear();
      // now_ already stands at the deadline, so the reply is timed from there and not from t.
      reply("$ERR");
    } else {
      break;
    }
  }
  if (!listened) {
    while (!outbox_.empty() && outbox_.front().due <= now_) outbox_.pop_front();
  }
}

std::string VirtualSensor::takeOutput() {
  std::string out;
  while (!outbox_.empty() && outbox_.front().due <= now_) {
    out += outbox_.front().bytes;
    outbox_.pop_front();
  }
  counters_.bytes_sent += static_cast<long long>(out.size());
  return out;
}

double VirtualSensor::nextEventTime() const {
  double next = std::numeric_limits<double>::infinity();
  if (!outbox_.empty()) next = outbox_.front().due;
  // Only bytes already queued are left to deliver.
  if (unplugged_) return next;
  if (streaming_) next = std::min(next, stream_start_ + double(stream_index_ + 1) * samplePeriod());
  if (unplug_at_) next = std::min(next, *unplug_at_);
  if (block_started_) next = std::min(next, *block_started_ + kBlockTimeout);
  return next;
}

void VirtualSensor::unplug() {
  // Bytes due by now had left before the cable was pulled and can still be taken; later ones are
  // lost.
  std::erase_if(outbox_, [this](const Burst& b) { return b.due > now_; });
  unplugged_ = true;
  unplug_at_.reset();
  streaming_ = false;
  block_started_.reset();
  block_.clear();
  line_.clear();
}

// The clock, the counters and the fault switches carry on; a timed unplug does not come back.
void VirtualSensor::powerCycle() {
  unplugged_ = false;
  unplug_at_.reset();
  streaming_ = false;
  outbox_.clear();
  line_.clear();
  line_overflow_ = false;
  block_started_.reset();
  block_.clear();
  silenced_ = false;
  settings_ = saved_;
  if (options_.streaming) startStream();
}

}  // namespace zirn::sim
