#include "calibration/calibration_steps.h"

#include "calibration/coefficient_block.h"

namespace zirn {

namespace {

SampleLists sampleLists(const AppState& s) {
  return {s.magX_matlab, s.magY_matlab, s.magZ_matlab, s.accX_matlab, s.accY_matlab, s.accZ_matlab};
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
  return storeFit(ellipsoidFromSingularVectors(v), "magnetometer: ", state.om_matlab, state.Mm_matlab);
}

Outcome<EllipsoidFit> storeAccelerometerFit(AppState& state, const Eigen::MatrixXd& v) {
  return storeFit(ellipsoidFromSingularVectors(v), "accelerometer: ", state.oa_matlab, state.Ma_matlab);
}

Outcome<EllipsoidFit> fitMagnetometer(AppState& state) {
  const auto v = ellipsoidSingularVectors(state.magX_matlab, state.magY_matlab, state.magZ_matlab);
  if (!v) return storeFit(CalibrationError{v.error()}, "magnetometer: ", state.om_matlab, state.Mm_matlab);
  return storeMagnetometerFit(state, v.value());
}

Outcome<EllipsoidFit> fitAccelerometer(AppState& state) {
  const auto v = ellipsoidSingularVectors(state.accX_matlab, state.accY_matlab, state.accZ_matlab);
  if (!v) return storeFit(CalibrationError{v.error()}, "accelerometer: ", state.oa_matlab, state.Ma_matlab);
  return storeAccelerometerFit(state, v.value());
}

Outcome<Alignment> searchAlignment(AppState& state, AlignmentParams x0) {
  state.Mm_Rx_Ry_Rz_matlab.resize(0, 0);
  if (!isFit(state.om_matlab, state.Mm_matlab) || !isFit(state.oa_matlab, state.Ma_matlab))
    return CalibrationError{"both sensors must be fitted before the alignment search"};
  const SensorCorrections corrections{state.om_matlab, state.Mm_matlab, state.oa_matlab, state.Ma_matlab};
  auto alignment = alignSensors(sampleLists(state), corrections, x0);
  if (alignment) state.Mm_Rx_Ry_Rz_matlab = alignment->matrix;
  return alignment;
}

Outcome<QByteArray> packCoefficientBlock(AppState& state) {
  auto block = packCoefficientBlock(state.Mm_Rx_Ry_Rz_matlab, state.om_matlab);
  state.mag_accel_calibration_bytedata = block ? block.value() : QByteArray();
  state.mag_accel_calibration_uint8_list = state.mag_accel_calibration_bytedata;
  return block;
}

}  // namespace zirn
