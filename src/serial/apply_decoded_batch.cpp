#include "serial/apply_decoded_batch.h"

#include "state/console_log.h"
#include "state/app_state.h"

namespace zirn {

namespace {

// Latest values first, then one append per list. Text lines carry the
// temperature into its list as well; packets do not.
void applyValues(AppState& s, const DecodedValues& decoded, bool list_temperature) {
  const auto& v = decoded.values;
  switch (decoded.type) {
    case OutputType::imu:
      s.samples.gyro_x = v[0], s.samples.gyro_y = v[1], s.samples.gyro_z = v[2];
      s.samples.mag_x = v[3], s.samples.mag_y = v[4], s.samples.mag_z = v[5];
      s.samples.acc_x = v[6], s.samples.acc_y = v[7], s.samples.acc_z = v[8];
      s.samples.temperature = v[9];
      s.samples.accX_data_list.append(v[6]);
      s.samples.accY_data_list.append(v[7]);
      s.samples.accZ_data_list.append(v[8]);
      s.samples.gyroX_data_list.append(v[0]);
      s.samples.gyroY_data_list.append(v[1]);
      s.samples.gyroZ_data_list.append(v[2]);
      s.samples.magX_data_list.append(v[3]);
      s.samples.magY_data_list.append(v[4]);
      s.samples.magZ_data_list.append(v[5]);
      if (list_temperature) s.samples.temperature_data_list.append(v[9]);
      break;
    case OutputType::ori:
      s.samples.roll = v[0], s.samples.pitch = v[1], s.samples.yaw = v[2];
      s.samples.roll_data_list.append(v[0]);
      s.samples.pitch_data_list.append(v[1]);
      s.samples.yaw_data_list.append(v[2]);
      break;
    case OutputType::rot:
      for (std::size_t i = 0; i < 9; ++i) s.samples.ROT_matrix_data[i / 3][i % 3] = v[i];
      break;
    case OutputType::quat:  // nothing is kept
      break;
    case OutputType::dq:
      s.samples.dq_w = v[0], s.samples.dq_x = v[1], s.samples.dq_y = v[2], s.samples.dq_z = v[3];
      break;
    case OutputType::dv:
      s.samples.dv_x = v[0], s.samples.dv_y = v[1], s.samples.dv_z = v[2];
      break;
  }
}

}  // namespace

void applyDecodedBatch(AppState& state, DecodedBatch& batch) {
  state.connection.sensor_connected = true;
  const bool text = batch.mode == StreamMode::text;
  for (const DecodedValues& values : batch.decoded) applyValues(state, values, text);
  for (DecodedConsoleLine& console : batch.console) {
    if (console.kind == ConsoleLineKind::received)
      logReceivedLine(state.console, std::move(console.line));
    else
      logErrorLine(state.console, std::move(console.line));
  }
}

}  // namespace zirn
