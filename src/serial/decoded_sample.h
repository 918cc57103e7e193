#pragma once
// What both stream decoders do with a decoded sample: store the latest
// values, append them to the graph lists, and tell the logger.

namespace zirn {

struct AppState;

struct ImuValues {
  double gyro[3];
  double mag[3];
  double acc[3];
  double temperature;
};

// Latest values first, then one append per list.
void store_attitude(AppState& state, double roll, double pitch, double yaw);
// Text lines carry the temperature into its list as well; packets do not.
void store_imu(AppState& state, const ImuValues& values, bool append_temperature);

// One sample is complete and stored: hands it to the sample hook, if any.
void sample_decoded(AppState& state);

}  // namespace zirn
