#include "calibration/calibration_solver.h"

#include "calibration/coefficient_block.h"

#include <cmath>
#include <string>

namespace zirn {

Outcome<Alignment> align_sensors(const SampleLists& samples, const SensorCorrections& corrections,
                                 AlignmentParams x0) {
  auto loss = CalibrationLoss::create(samples, corrections);
  if (!loss) return CalibrationError{loss.error()};
  Alignment alignment;
  alignment.search = minimize_cpp(loss.value(), x0);
  alignment.matrix = loss.value().Mm_Rx_Ry_Rz_matlab();
  alignment.loss = loss.value().loss_matlab(alignment.search.minimum);
  if (std::isnan(alignment.loss))
    return CalibrationError{"the alignment loss is not a number (a corrected sample has zero length)"};
  return alignment;
}

Outcome<CalibrationSolution> solve_calibration(const SampleLists& s) {
  if (s.accX.size() != s.magX.size())
    return CalibrationError{"the magnetometer and accelerometer lists differ in length (" +
                            std::to_string(s.magX.size()) + " and " + std::to_string(s.accX.size()) + ")"};
  CalibrationSolution solution;
  auto mag = ellipsoid_fit(s.magX, s.magY, s.magZ);
  if (!mag) return CalibrationError{"magnetometer: " + mag.error()};
  solution.mag = mag.value();
  auto acc = ellipsoid_fit(s.accX, s.accY, s.accZ);
  if (!acc) return CalibrationError{"accelerometer: " + acc.error()};
  solution.acc = acc.value();

  const SensorCorrections corrections{solution.mag.offset, solution.mag.shape, solution.acc.offset,
                                      solution.acc.shape};
  auto alignment = align_sensors(s, corrections);
  if (!alignment) return CalibrationError{alignment.error()};
  solution.alignment = alignment.value();

  auto block = mag_accel_calibration_sender(solution.alignment.matrix, solution.mag.offset);
  if (!block) return CalibrationError{block.error()};
  solution.block = block.value();
  return solution;
}

}  // namespace zirn
