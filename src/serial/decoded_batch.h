#pragma once
// What the stream decoder found in one chunk: the values of every line or
// frame in arrival order, the sample instants completed, and the console
// lines to log. Applied to the state by applyDecodedBatch().

#include "state/sample.h"
#include "state/stream_mode.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace zirn {

// The output types, numbered as the bits of an OutputTypeMask.
enum class OutputType { imu = 0, ori, rot, quat, dq, dv };

// The values of one text line or one binary frame, in the sensor's field
// order (IMU: gyro x y z, mag x y z, acc x y z, temperature; ROT row by row).
struct DecodedValues {
  // Left unset: decoders fill in what the type has, at the sensor's full rate.
  DecodedValues() {}
  DecodedValues(OutputType t, std::array<double, 10> v) : type(t), values(v) {}

  OutputType type;
  std::array<double, 10> values;
};

// Adds one line's or frame's values to a sample instant.
void addToSample(SampleValues& sample, const DecodedValues& decoded);

// The time samples of one chunk are stamped with: read on first use only,
// so chunks that complete no sample cost no clock read.
class DecodeTime {
 public:
  std::chrono::system_clock::time_point get() {
    if (!read_) {
      time_ = std::chrono::system_clock::now();
      read_ = true;
    }
    return time_;
  }

 private:
  std::chrono::system_clock::time_point time_{};
  bool read_ = false;
};

enum class ConsoleLineKind { received, error };

// A console line as it is logged, its "M > " or "E > " included: built in
// one piece, since received lines run to kilobytes.
struct DecodedConsoleLine {
  // Spelled out: clang 14 cannot emplace an aggregate from its members.
  DecodedConsoleLine(ConsoleLineKind k, std::string l) : kind(k), line(std::move(l)) {}

  ConsoleLineKind kind;
  std::string line;
};

struct DecodedBatch {
  StreamMode mode = StreamMode::none;
  // Every decoded line (text) or frame (binary), in arrival order.
  std::vector<DecodedValues> decoded;
  // The sample instants this chunk completed, in order.
  std::vector<Sample> samples;
  std::vector<DecodedConsoleLine> console;
  int error_runs = 0;  // damaged runs that began in this chunk

  void clear() {
    decoded.clear();
    samples.clear();
    console.clear();
    error_runs = 0;
  }
};

}  // namespace zirn
