#pragma once
// A virtual ZIRN sensor: bytes from the host in, bytes to the host out, on a
// clock its owner drives. It answers every query and command, streams while
// told to go, and shows the faults it was given. No threads, no timers: the
// same calls in the same order give the same bytes.

#include "simulator/sensor_measurements.h"
#include "simulator/sensor_options.h"
#include "simulator/sensor_settings.h"

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zirn::sim {

struct SensorCounters {
  long long samples_sent = 0;
  long long commands_received = 0;    // complete command lines
  long long line_feeds_received = 0;  // bare "\n": the host's connection check
  long long replies_sent = 0;
  long long bytes_received = 0;
  long long bytes_sent = 0;
  std::vector<std::string> recent_commands;  // without "\r\n", newest last
};

class VirtualSensor {
 public:
  explicit VirtualSensor(SensorOptions options = {});

  // Bytes from the host, arriving at the current time.
  void receive(std::string_view bytes);
  // Runs the clock forward to t seconds after power-up. Unlistened (nobody
  // has the port open) the output due by then is lost without being made.
  void advanceTo(double t, bool listened = true);
  // What was sent by now and not taken before.
  std::string takeOutput();

  double now() const { return now_; }
  // When the sensor next sends or does something; infinity when idle.
  double nextEventTime() const;

  bool unplugged() const { return unplugged_; }
  void unplug();
  // Off and on again: plugged, stopped, back to the saved settings.
  void powerCycle();

  bool streaming() const { return streaming_; }
  const SensorSettings& settings() const { return settings_; }
  const SensorSettings& savedSettings() const { return saved_; }
  const SensorCounters& counters() const { return counters_; }
  const SensorOptions& options() const { return options_; }
  const SensorMotion& motion() const { return model_.motion(); }

  // Fault switches for what happens from now on. unplug_after_s counts only
  // at power-up.
  const SensorFaults& faults() const { return options_.faults; }
  void setFaults(SensorFaults faults);
  // Holds the device still (or lets it turn again) from now on: $GYCAL
  // succeeds only while it lies still.
  void holdStill(bool still);
  // True once "$GO" found silent_after_go set, until power-up.
  bool silenced() const { return silenced_ && options_.faults.silent_after_go; }

  // Called with each sample as it is streamed (not for samples nobody
  // hears), so a test can hold what a host received against what was sent.
  using SampleObserver = std::function<void(double t, const Sample& sample)>;
  void observeSamples(SampleObserver observer) { sample_observer_ = std::move(observer); }

 private:
  struct Burst {
    double due;
    std::string bytes;
  };

  void endLine();
  void handleCommand(const std::vector<std::string>& fields);
  void reply(std::string text, bool query = false);
  void send(double due, std::string bytes);
  void startStream();
  void runSamples(double until, bool listened);
  double samplePeriod() const { return double(settings_.divider()) / kBaseRateHz; }
  void finishCoefficientBlock();
  bool chance(double probability);

  SensorOptions options_;
  SensorSettings factory_;
  SensorSettings saved_;
  SensorSettings settings_;
  MeasurementModel model_;
  std::mt19937_64 fault_rng_;
  SensorCounters counters_;

  double now_ = 0.0;
  std::optional<double> unplug_at_;
  bool unplugged_ = false;

  bool streaming_ = false;
  double stream_start_ = 0.0;
  long long stream_index_ = 0;
  double last_sample_time_ = 0.0;

  std::deque<Burst> outbox_;
  std::string line_;
  bool line_overflow_ = false;
  std::optional<double> block_started_;  // reading $SETCALIBCOEFF's raw bytes
  std::string block_;
  std::optional<ReplyFault> reply_fault_;  // for the command being handled
  bool silenced_ = false;
  std::optional<Sample> last_sample_;  // what frozen readings repeat
  SampleObserver sample_observer_;
};

}  // namespace zirn::sim
