#pragma once
// The solver's operations over the calibration data, in the
// order the magnetic calibration calls them. Each stores its results and
// returns them, or returns why it could not; a failed step empties what it
// would have written, so nothing stale is ever packed or sent after it.

#include "calibration/calibration_solver.h"
#include "state/calibration_data.h"

namespace zirn {

// Offset and shape from the right singular vectors V of a design matrix,
// stored in (mag_offset, mag_matrix) or (acc_offset, acc_matrix).
Outcome<EllipsoidFit> storeMagnetometerFit(CalibrationData& calibration, const Eigen::MatrixXd& v);
Outcome<EllipsoidFit> storeAccelerometerFit(CalibrationData& calibration, const Eigen::MatrixXd& v);
// Fit of collected_mag_x… into mag_offset and mag_matrix.
Outcome<EllipsoidFit> fitMagnetometer(CalibrationData& calibration);
// Fit of collected_acc_x… into acc_offset and acc_matrix.
Outcome<EllipsoidFit> fitAccelerometer(CalibrationData& calibration);
// Alignment search; leaves its last combined matrix in mag_aligned_matrix.
Outcome<Alignment> searchAlignment(CalibrationData& calibration, AlignmentParams x0 = kStartingAlignment);
// Packs mag_aligned_matrix and mag_offset into coefficient_block.
// Writes nothing to the port
// and does not pause; the waits around packing belong to the workflow.
Outcome<QByteArray> packCoefficientBlock(CalibrationData& calibration);

}  // namespace zirn
