#pragma once
// The three stages in their order (magnetometer fit, accelerometer fit,
// alignment search) and the packed block, over one set of samples.

#include "calibration/alignment_search.h"
#include "calibration/calibration_outcome.h"
#include "calibration/ellipsoid_fit.h"

#include <Eigen/Core>

#include <QByteArray>

#include <vector>

namespace zirn {

inline constexpr AlignmentParams kStartingAlignment{0.0, 0.0, 0.0, 60.0};

struct CalibrationSamples {
  std::vector<double> magX, magY, magZ, accX, accY, accZ;
  SampleLists lists() const { return {magX, magY, magZ, accX, accY, accZ}; }
};

struct Alignment {
  SearchResult search;
  Eigen::Matrix3d matrix;  // stored by the search's last loss evaluation
  double loss = 0.0;       // at search.minimum
};

struct CalibrationSolution {
  EllipsoidFit mag;
  EllipsoidFit acc;
  Alignment alignment;
  QByteArray block;
};

// Runs the search over the corrected samples. Fails on unequal lists or
// when the loss at the result is not a number.
Outcome<Alignment> alignSensors(const SampleLists& samples, const SensorCorrections& corrections,
                                 AlignmentParams x0 = kStartingAlignment);

Outcome<CalibrationSolution> solveCalibration(const SampleLists& samples);

}  // namespace zirn
