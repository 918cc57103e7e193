/*
 * Lays each instant's values over one kept row and returns a reference to it. The next call
 * changes that same row, so a caller that keeps it longer must copy it, as CsvLogger does.
 */
#include "logging/log_sample.h"

namespace zirn {

const LogSample& LogRowBuilder::rowFor(const Sample& sample) {
  row_.decodedAt = sample.decoded_at;
  if (const auto& attitude = sample.values.attitude) {
    row_.roll = attitude->roll, row_.pitch = attitude->pitch, row_.yaw = attitude->yaw;
  }
  if (const auto& imu = sample.values.imu) {
    row_.gyroX = imu->gyro[0], row_.gyroY = imu->gyro[1], row_.gyroZ = imu->gyro[2];
    row_.magX = imu->mag[0], row_.magY = imu->mag[1], row_.magZ = imu->mag[2];
    row_.accX = imu->acc[0], row_.accY = imu->acc[1], row_.accZ = imu->acc[2];
    row_.temperature = imu->temperature;
  }
  return row_;
}

}  // namespace zirn
