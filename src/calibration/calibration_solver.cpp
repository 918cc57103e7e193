/*
 * Runs the whole calibration in one call, each stage feeding the next: two ellipsoid fits, the
 * alignment search over the corrected samples, and the packing of the coefficients. The first
 * failing stage ends the run, and its message is passed on, with the sensor named for a fit.
 */
#include "calibration/calibration_solver.h"

#include "calibration/coefficient_block.h"

#include <cmath>
#include <string>

namespace zirn {

Outcome<Alignment> alignSensors(const SampleLists& samples, const SensorCorrections& corrections,
                                 AlignmentParams x0) {
  auto loss = CalibrationLoss::create(samples, corrections);
  if (!loss) return CalibrationError{loss.error()};
  Alignment alignment;
  alignment.search = searchAlignment(loss.value(), x0);
  // Has to be read before the loss call below, which replaces the stored matrix with the one for
  // search.minimum. The last point the search evaluated need not be that minimum.
  alignment.matrix = loss.value().combinedMatrix();
  alignment.loss = loss.value().loss(alignment.search.minimum);
  // One NaN term makes the whole sum NaN, so testing the total covers every sample.
  if (std::isnan(alignment.loss))
    return CalibrationError{"the alignment loss is not a number (a corrected sample has zero length)"};
  return alignment;
}

Outcome<CalibrationSolution> solveCalibration(const SampleLists& s) {
  // Compares only the two X lists; CalibrationLoss::create compares all six later.
  if (s.accX.size() != s.magX.size())
    return CalibrationError{"the magnetometer and accelerometer lists differ in length (" +
                            std::to_string(s.magX.size()) + " and " + std::to_string(s.accX.size()) + ")"};
  CalibrationSolution solution;
  auto mag = fitEllipsoid(s.magX, s.magY, s.magZ);
  if (!mag) return CalibrationError{"magnetometer: " + mag.error()};
  solution.mag = mag.value();
  auto acc = fitEllipsoid(s.accX, s.accY, s.accZ);
  if (!acc) return CalibrationError{"accelerometer: " + acc.error()};
  solution.acc = acc.value();

  const SensorCorrections corrections{solution.mag.offset, solution.mag.shape, solution.acc.offset,
                                      solution.acc.shape};
  auto alignment = alignSensors(s, corrections);
  if (!alignment) return CalibrationError{alignment.error()};
  solution.alignment = alignment.value();

  auto block = packCoefficientBlock(solution.alignment.matrix, solution.mag.offset);
  if (!block) return CalibrationError{block.error()};
  solution.block = block.value();
  return solution;
}

}  // namespace zirn
