#pragma once
// The stream as it leaves the sensor: text lines at low speed, binary
// packets at high speed.

#include "simulator/sensor_measurements.h"

#include <string>

namespace zirn::sim {

// The output bits a model actually streams: the IMU-only model has no
// attitude, so it drops ORI, ROT and QUAT whatever it was told.
int streamedMask(int output_mask, SensorKind kind);

// One line per enabled type, in type order: "$IMU,...\r\n$ORI,...\r\n".
// Attitude in degrees.
std::string textSample(const Sample& sample, int mask);

// Frames of the enabled types in type order, each a little-endian 32-bit
// type code (1 IMU ... 6 DV) and little-endian floats, then "\r\n", two
// bytes that can never start a frame header. Attitude in radians.
std::string binaryPacket(const Sample& sample, int mask);

// Frame size with its type code, by output bit.
int frameSize(int bit);
int packetSize(int mask);

}  // namespace zirn::sim
