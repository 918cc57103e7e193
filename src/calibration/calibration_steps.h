#pragma once
// The solver's operations over the calibration fields of AppState, in the
// order the magnetic calibration calls them. Each stores its results and
// returns them, or returns why it could not; a failed step empties what it
// would have written, so nothing stale is ever packed or sent after it.

#include "calibration/calibration_solver.h"
#include "state/app_state.h"

namespace zirn {

// Offset and shape from the right singular vectors V of a design matrix,
// stored in (om_matlab, Mm_matlab) or (oa_matlab, Ma_matlab).
Outcome<EllipsoidFit> storeMagnetometerFit(AppState& state, const Eigen::MatrixXd& v);
Outcome<EllipsoidFit> storeAccelerometerFit(AppState& state, const Eigen::MatrixXd& v);
// Fit of magX_matlab… into om_matlab and Mm_matlab.
Outcome<EllipsoidFit> fitMagnetometer(AppState& state);
// Fit of accX_matlab… into oa_matlab and Ma_matlab.
Outcome<EllipsoidFit> fitAccelerometer(AppState& state);
// Alignment search; leaves its last combined matrix in Mm_Rx_Ry_Rz_matlab.
Outcome<Alignment> searchAlignment(AppState& state, AlignmentParams x0 = kStartingAlignment);
// Packs Mm_Rx_Ry_Rz_matlab and om_matlab into mag_accel_calibration_bytedata
// (and its view mag_accel_calibration_uint8_list). Writes nothing to the port
// and does not pause; the waits around packing belong to the workflow.
Outcome<QByteArray> packCoefficientBlock(AppState& state);

}  // namespace zirn
