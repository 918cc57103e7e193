#pragma once
// What a magnetic calibration collects from the virtual sensor in raw-data
// mode: its distorted magnetometer and its accelerometer while the device
// tumbles through every orientation.

#include "calibration/calibration_solver.h"
#include "simulator/sensor_measurements.h"

#include <cstdint>

namespace zirn::testing {

// A full collection is 500 samples at 16 Hz; fewer samples are spread over
// the same 31.25 s of turning, so any count sees the whole sphere.
inline CalibrationSamples simulatedSensorSamples(int count, std::uint64_t seed = 1) {
  sim::MeasurementModel model(false, seed);
  sim::SensorSettings settings;
  settings.raw_data = true;
  settings.ls_divider = 64;
  const double span = 500.0 / settings.rateHz();
  const double dt = span / count;
  CalibrationSamples s;
  for (int k = 0; k < count; ++k) {
    const sim::Sample sample = model.measure(k * dt, dt, settings);
    s.magX.push_back(sample.mag.x());
    s.magY.push_back(sample.mag.y());
    s.magZ.push_back(sample.mag.z());
    s.accX.push_back(sample.acc.x());
    s.accY.push_back(sample.acc.y());
    s.accZ.push_back(sample.acc.z());
  }
  return s;
}

}  // namespace zirn::testing
