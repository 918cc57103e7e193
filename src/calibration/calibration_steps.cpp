#include "calibration/calibration_steps.h"

#include "calibration/coefficient_block.h"

namespace zirn {

namespace {

SampleLists sampleLists(const AppState& s) {
  return {s.calibration.magX_matlab, s.calibration.magY_matlab, s.calibration.magZ_matlab, s.calibration.accX_matlab, s.calibration.accY_matlab, s.calibration.accZ_matlab};
}

Outcome<EllipsoidFit> storeFit(Outcome<EllipsoidFit> fit, const char* sensor, Eigen::MatrixXd& offset,
                               Eigen::MatrixXcd& shape) {
  if (!fit) {
    offset.resize(0, 0);
    shape.resize(0, 0);
    return CalibrationError{sensor + fit.error()};
  }
  offset = fit->offset;
  shape = fit->shape;
  return fit;
}

bool isFit(const Eigen::MatrixXd& offset, const Eigen::MatrixXcd& shape) {
  return offset.rows() == 1 && offset.cols() == 3 && shape.rows() == 3 && shape.cols() == 3;
}

}  // namespace

Outcome<EllipsoidFit> storeMagnetometerFit(AppState& state, const Eigen::MatrixXd& v) {
  return storeFit(ellipsoidFromSingularVectors(v), "magnetometer: ", state.calibration.om_matlab, state.calibration.Mm_matlab);
}

Outcome<EllipsoidFit> storeAccelerometerFit(AppState& state, const Eigen::MatrixXd& v) {
  return storeFit(ellipsoidFromSingularVectors(v), "accelerometer: ", state.calibration.oa_matlab, state.calibration.Ma_matlab);
}

Outcome<EllipsoidFit> fitMagnetometer(AppState& state) {
  const auto v = ellipsoidSingularVectors(state.calibration.magX_matlab, state.calibration.magY_matlab, state.calibration.magZ_matlab);
  if (!v) return storeFit(CalibrationError{v.error()}, "magnetometer: ", state.calibration.om_matlab, state.calibration.Mm_matlab);
  return storeMagnetometerFit(state, v.value());
}

Outcome<EllipsoidFit> fitAccelerometer(AppState& state) {
  const auto v = ellipsoidSingularVectors(state.calibration.accX_matlab, state.calibration.accY_matlab, state.calibration.accZ_matlab);
  if (!v) return storeFit(CalibrationError{v.error()}, "accelerometer: ", state.calibration.oa_matlab, state.calibration.Ma_matlab);
  return storeAccelerometerFit(state, v.value());
}

Outcome<Alignment> searchAlignment(AppState& state, AlignmentParams x0) {
  state.calibration.Mm_Rx_Ry_Rz_matlab.resize(0, 0);
  if (!isFit(state.calibration.om_matlab, state.calibration.Mm_matlab) || !isFit(state.calibration.oa_matlab, state.calibration.Ma_matlab))
    return CalibrationError{"both sensors must be fitted before the alignment search"};
  const SensorCorrections corrections{state.calibration.om_matlab, state.calibration.Mm_matlab, state.calibration.oa_matlab, state.calibration.Ma_matlab};
  auto alignment = alignSensors(sampleLists(state), corrections, x0);
  if (alignment) state.calibration.Mm_Rx_Ry_Rz_matlab = alignment->matrix;
  return alignment;
}

Outcome<QByteArray> packCoefficientBlock(AppState& state) {
  auto block = packCoefficientBlock(state.calibration.Mm_Rx_Ry_Rz_matlab, state.calibration.om_matlab);
  state.calibration.mag_accel_calibration_bytedata = block ? block.value() : QByteArray();
  state.calibration.mag_accel_calibration_uint8_list = state.calibration.mag_accel_calibration_bytedata;
  return block;
}

}  // namespace zirn
