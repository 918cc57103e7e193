#pragma once
// Samples of a magnetometer with fixed soft- and hard-iron distortion and an
// ideal accelerometer, over orientations that cover the whole sphere.

#include "calibration/calibration_solver.h"

#include <Eigen/Geometry>

#include <cmath>

namespace zirn::testing {

struct FieldDistortion {
  Eigen::Matrix3d soft_iron;
  Eigen::Vector3d hard_iron;  // milligauss
};

inline FieldDistortion typicalDistortion() {
  FieldDistortion d;
  d.soft_iron << 1.12, 0.06, -0.03,
                 0.06, 0.91, 0.05,
                 -0.03, 0.05, 1.04;
  d.hard_iron = Eigen::Vector3d(120.0, -85.0, 40.0);
  return d;
}

// Earth field of 500 mG dipping 60° below the horizon (world z up), gravity
// along −z in g. Orientations follow a low-discrepancy sequence over the
// rotation group, so any count covers the sphere evenly.
inline CalibrationSamples distortedFieldSamples(int count, const FieldDistortion& distortion = typicalDistortion()) {
  const double pi = std::acos(-1.0);
  const double dip = 60.0 * pi / 180.0;
  const Eigen::Vector3d earth_field = 500.0 * Eigen::Vector3d(std::cos(dip), 0.0, -std::sin(dip));
  const Eigen::Vector3d gravity(0.0, 0.0, -1.0);

  CalibrationSamples s;
  for (int k = 0; k < count; ++k) {
    // Shoemake's uniform rotation from three points of a Kronecker sequence.
    const double u1 = std::fmod(0.5 + k * 0.8191725133961645, 1.0);
    const double u2 = std::fmod(0.5 + k * 0.6710436067037893, 1.0);
    const double u3 = std::fmod(0.5 + k * 0.5497004779019703, 1.0);
    const Eigen::Quaterniond q(std::sqrt(u1) * std::cos(2 * pi * u3), std::sqrt(1 - u1) * std::sin(2 * pi * u2),
                               std::sqrt(1 - u1) * std::cos(2 * pi * u2), std::sqrt(u1) * std::sin(2 * pi * u3));
    const Eigen::Matrix3d world_to_device = q.normalized().toRotationMatrix().transpose();
    const Eigen::Vector3d m = distortion.soft_iron * (world_to_device * earth_field) + distortion.hard_iron;
    const Eigen::Vector3d a = world_to_device * gravity;
    s.magX.push_back(m.x());
    s.magY.push_back(m.y());
    s.magZ.push_back(m.z());
    s.accX.push_back(a.x());
    s.accY.push_back(a.y());
    s.accZ.push_back(a.z());
  }
  return s;
}

}  // namespace zirn::testing
