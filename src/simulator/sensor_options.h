#pragma once
// What a virtual sensor is (model, identity, starting settings) and the faults
// it may be told to show.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zirn::sim {

enum class SensorKind { Ahrs, ImuOnly };

inline const std::string kAhrsModelName = "ZIRN-Motion-T16";
inline const std::string kImuOnlyModelName = "ZIRN-Motion-T16-KX-M";

// What one command's reply suffers, chosen by command name.
enum class ReplyFault {
  Refuse,    // "$ERR" instead, and the command does nothing
  Withhold,  // the command acts, its reply never comes
  Late,      // the reply leaves late_reply_delay_s late
  Split,     // the reply leaves in two halves, split_gap_s apart
};

// Each switch is independent; probabilities are per reply or per burst of
// output (one sample's lines or packet, or one reply). A test may change
// them while the sensor runs (VirtualSensor::setFaults).
struct SensorFaults {
  // The sensor disappears this many seconds after power-up: it stops
  // talking and the port reports the device as gone.
  std::optional<double> unplug_after_s;
  // A burst is preceded by a few random bytes.
  double garbage_probability = 0.0;
  // A burst leaves in two parts, the second 2 ms after the first, so the
  // host sees a line or packet cut across two chunks.
  double cut_probability = 0.0;
  // A reply leaves late_reply_delay_s later than it should.
  double late_reply_probability = 0.0;
  double late_reply_delay_s = 0.25;
  // A reply is never sent.
  double missing_reply_probability = 0.0;
  // Query replies carry extra fields that take them past 60 bytes.
  bool long_replies = false;
  // By command name with its "$", e.g. {"$SETODR", ReplyFault::Refuse}.
  std::map<std::string, ReplyFault> reply_faults;
  double split_gap_s = 0.05;
  // From the next "$GO" on the sensor sends nothing at all (no stream, no
  // replies) while this stays set; it still hears and obeys commands.
  bool silent_after_go = false;
  // Every sample repeats the last one measured before this was set, as
  // from a sensor whose readings hang while it still streams.
  bool frozen_readings = false;
};

struct SensorOptions {
  SensorKind kind = SensorKind::Ahrs;
  // Empty: the kind's own name. Anything else is what $GETID reports.
  std::string model_name;
  std::string firmware_version = "1.4.2";
  std::string serial_number = "ZM16001042";
  // Starting settings, as if saved by a user; a factory reset forgets them.
  std::optional<double> rate_hz;
  std::optional<bool> high_speed;
  std::optional<int> output_mask;
  // Streams from power-up without waiting for $GO.
  bool streaming = false;
  // Lies still instead of turning.
  bool still = false;
  std::uint64_t seed = 1;
  SensorFaults faults;

  const std::string& reportedModelName() const {
    if (!model_name.empty()) return model_name;
    return kind == SensorKind::ImuOnly ? kImuOnlyModelName : kAhrsModelName;
  }
};

}  // namespace zirn::sim
