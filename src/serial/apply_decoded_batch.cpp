/*
 * Copies a decoded batch into the application state. Each set of values overwrites the latest
 * readings of its type, and IMU and orientation values also go onto their lists, so after a batch
 * the fields show its last set while the lists have gained them all. Console lines follow, sorted
 * into received and error lines.
 */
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
      // The values come as gyro 0 to 2, mag 3 to 5, acc 6 to 8 and temperature 9; the decoders
      // must fill them in this order.
      s.gyro_x = v[0], s.gyro_y = v[1], s.gyro_z = v[2];
      s.mag_x = v[3], s.mag_y = v[4], s.mag_z = v[5];
      s.acc_x = v[6], s.acc_y = v[7], s.acc_z = v[8];
      s.temperature = v[9];
      s.accX_data_list.append(v[6]);
      s.accY_data_list.append(v[7]);
      s.accZ_data_list.append(v[8]);
      s.gyroX_data_list.append(v[0]);
      s.gyroY_data_list.append(v[1]);
      s.gyroZ_data_list.append(v[2]);
      s.magX_data_list.append(v[3]);
      s.magY_data_list.append(v[4]);
      s.magZ_data_list.append(v[5]);
      if (list_temperature) s.temperature_data_list.append(v[9]);
      break;
    case OutputType::ori:
      s.roll = v[0], s.pitch = v[1], s.yaw = v[2];
      s.roll_data_list.append(v[0]);
      s.pitch_data_list.append(v[1]);
      s.yaw_data_list.append(v[2]);
      break;
    case OutputType::rot:
      // Nine values fill the matrix row by row: v[5] goes to row 1, column 2.
      for (std::size_t i = 0; i < 9; ++i) s.ROT_matrix_data[i / 3][i % 3] = v[i];
      break;
    case OutputType::quat:  // nothing is kept
      break;
    case OutputType::dq:
      s.dq_w = v[0], s.dq_x = v[1], s.dq_y = v[2], s.dq_z = v[3];
      break;
    case OutputType::dv:
      s.dv_x = v[0], s.dv_y = v[1], s.dv_z = v[2];
      break;
  }
}

}  // namespace

void applyDecodedBatch(AppState& state, DecodedBatch& batch) {
  // Set for every batch, even one holding only console lines or nothing.
  state.sensor_connected = true;
  const bool text = batch.mode == StreamMode::text;
  for (const DecodedValues& values : batch.decoded) applyValues(state, values, text);
  for (DecodedConsoleLine& console : batch.console) {
    // Moving the text out means a batch can be applied only once.
    if (console.kind == ConsoleLineKind::received)
      logReceivedLine(state, std::move(console.line));
    else
      logErrorLine(state, std::move(console.line));
  }
}

}  // namespace zirn
