#pragma once
// The magnetic calibration's talk with the sensor, without the port: the
// four reconfiguration steps and their reply checks, and the collection of
// $IMU samples while the user turns the device.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/calibration_solver.h"

namespace zirn {

inline constexpr int kReconfigurationReadBytes = 600;
inline constexpr int kReconfigurationReadTimeoutMs = 100;

struct ReconfigurationStep {
  std::string command;
  std::string expected_reply;  // the whole text of the reply, exactly
  std::string error;           // logged as an error line when the reply differs
};

// Raw data on, text IMU lines only, 16 Hz, magnetometer in use.
const std::vector<ReconfigurationStep>& magneticReconfigurationSteps();

enum class ReplyVerdict { Match, Incomplete, Mismatch };

// The text read so far against the reply expected: the same text matches;
// a beginning of it may still be completed by the next read; anything else
// (another reply, a second line after it, a stray byte) fails the step.
ReplyVerdict judgeReply(std::string_view text, std::string_view expected);

struct ImuSample {
  double mag_x = 0, mag_y = 0, mag_z = 0;
  double acc_x = 0, acc_y = 0, acc_z = 0;
  double temperature = 0;
};

// A whole "$IMU,..." line (without "\r\n"): fields 4-6 magnetometer, 7-9
// accelerometer, 10 temperature. Nothing when a field is missing or is not
// a number.
std::optional<ImuSample> parseImuLine(std::string_view line);

// Joins the reads into lines, so a line split across two reads is not lost,
// and hands out one sample per call. A call gives up after 101 reads that
// completed no $IMU line.
class ImuSampleReader {
 public:
  static constexpr int kReadsBeforeGivingUp = 101;
  static constexpr int kReadBytes = 600;
  static constexpr int kReadTimeoutMs = 10;

  // A new call: its failure count starts again. A line already complete
  // from an earlier read is its sample at once.
  std::optional<ImuSample> startCall();
  // One read's text (empty when the read timed out).
  std::optional<ImuSample> feed(std::string_view text);
  bool gaveUp() const { return failures_ >= kReadsBeforeGivingUp; }

 private:
  std::optional<ImuSample> nextSample();

  std::string buffer_;
  bool overlong_ = false;  // the unfinished line outgrew any sample line
  int failures_ = 0;
};

// The whole collection: 500 calls, each adding at most one sample. It ends
// early when the user cancels or when no sample came for 5 s, so a silent
// sensor does not hold the user for the 500 calls' full give-up time.
class MagneticSampleCollection {
 public:
  static constexpr int kCalls = 500;
  static constexpr double kSilenceLimitS = 5.0;

  enum class End { Running, AllCallsMade, Silent, Cancelled };

  // Times in seconds on any steady clock; `start_s` is when "$GO\r\n" left.
  explicit MagneticSampleCollection(double start_s);

  void feed(std::string_view text, double now_s);
  void cancel();

  End end() const { return end_; }
  bool running() const { return end_ == End::Running; }
  int callsMade() const { return calls_; }
  int sampleCount() const { return int(samples_.magX.size()); }
  const CalibrationSamples& samples() const { return samples_; }
  const std::optional<ImuSample>& latest() const { return latest_; }

 private:
  void add(const ImuSample& sample, double now_s);
  void finishCall();

  ImuSampleReader reader_;
  CalibrationSamples samples_;
  std::optional<ImuSample> latest_;
  int calls_ = 0;
  double last_sample_s_;
  End end_ = End::Running;
};

}  // namespace zirn
