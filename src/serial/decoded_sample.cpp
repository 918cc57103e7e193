/*
 * Writes decoded values into AppState, both as the latest reading and as new entries in the graph
 * lists. The sample hook is called separately, so a decoder can store all parts of a sample before
 * announcing it.
 */
#include "serial/decoded_sample.h"

#include "state/app_state.h"

namespace zirn {

void store_attitude(AppState& state, double roll, double pitch, double yaw) {
  state.roll = roll;
  state.pitch = pitch;
  state.yaw = yaw;
  state.roll_data_list.append(roll);
  state.pitch_data_list.append(pitch);
  state.yaw_data_list.append(yaw);
}

void store_imu(AppState& state, const ImuValues& v, bool append_temperature) {
  state.gyro_x = v.gyro[0];
  state.gyro_y = v.gyro[1];
  state.gyro_z = v.gyro[2];
  state.mag_x = v.mag[0];
  state.mag_y = v.mag[1];
  state.mag_z = v.mag[2];
  state.acc_x = v.acc[0];
  state.acc_y = v.acc[1];
  state.acc_z = v.acc[2];
  state.temperature = v.temperature;
  state.accX_data_list.append(v.acc[0]);
  state.accY_data_list.append(v.acc[1]);
  state.accZ_data_list.append(v.acc[2]);
  state.gyroX_data_list.append(v.gyro[0]);
  state.gyroY_data_list.append(v.gyro[1]);
  state.gyroZ_data_list.append(v.gyro[2]);
  state.magX_data_list.append(v.mag[0]);
  state.magY_data_list.append(v.mag[1]);
  state.magZ_data_list.append(v.mag[2]);
  // When false, only the latest temperature changes and its list falls behind the other nine.
  if (append_temperature) state.temperature_data_list.append(v.temperature);
}

void sample_decoded(AppState& state) {
  // An empty hook is skipped; otherwise it receives the whole state, so the values must be stored
  // first.
  if (state.sample_hook) state.sample_hook(state);
}

}  // namespace zirn
