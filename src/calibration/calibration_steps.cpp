/*
 * Runs the solver's stages one at a time on CalibrationData, where each leaves its result for the
 * next. The fits store an offset and a shape per sensor, the search reads both pairs and stores
 * the aligned matrix, and the packing reads that matrix with the magnetometer offset. A stage that
 * fails empties its own result, so an older one is not mistaken for new.
 */
#include "calibration/calibration_steps.h"

#include "calibration/coefficient_block.h"

namespace zirn {

namespace {

// Views into the collected lists, not copies, so the lists must not change while the result is in
// use.
SampleLists sampleLists(const CalibrationData& c) {
  return {c.collected_mag_x, c.collected_mag_y, c.collected_mag_z, c.collected_acc_x, c.collected_acc_y, c.collected_acc_z};
}

// Offset and shape are stored or emptied together, so a sensor never keeps half a fit. The outcome
// is also returned, with the sensor's name put before an error.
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

// An emptied fit is 0 by 0 and fails this test, as does anything that would not match the fixed
// sizes in SensorCorrections.
bool isFit(const Eigen::MatrixXd& offset, const Eigen::MatrixXcd& shape) {
  return offset.rows() == 1 && offset.cols() == 3 && shape.rows() == 3 && shape.cols() == 3;
}

}  // namespace

Outcome<EllipsoidFit> storeMagnetometerFit(CalibrationData& calibration, const Eigen::MatrixXd& v) {
  return storeFit(ellipsoidFromSingularVectors(v), "magnetometer: ", calibration.mag_offset, calibration.mag_matrix);
}

Outcome<EllipsoidFit> storeAccelerometerFit(CalibrationData& calibration, const Eigen::MatrixXd& v) {
  return storeFit(ellipsoidFromSingularVectors(v), "accelerometer: ", calibration.acc_offset, calibration.acc_matrix);
}

Outcome<EllipsoidFit> fitMagnetometer(CalibrationData& calibration) {
  const auto v = ellipsoidSingularVectors(calibration.collected_mag_x, calibration.collected_mag_y, calibration.collected_mag_z);
  // Goes through storeFit even though there is nothing to store, because that is what clears the
  // previous fit and names the sensor in the message.
  if (!v) return storeFit(CalibrationError{v.error()}, "magnetometer: ", calibration.mag_offset, calibration.mag_matrix);
  return storeMagnetometerFit(calibration, v.value());
}

Outcome<EllipsoidFit> fitAccelerometer(CalibrationData& calibration) {
  const auto v = ellipsoidSingularVectors(calibration.collected_acc_x, calibration.collected_acc_y, calibration.collected_acc_z);
  if (!v) return storeFit(CalibrationError{v.error()}, "accelerometer: ", calibration.acc_offset, calibration.acc_matrix);
  return storeAccelerometerFit(calibration, v.value());
}

Outcome<Alignment> searchAlignment(CalibrationData& calibration, AlignmentParams x0) {
  // Emptied before the checks, so either failure below leaves no matrix from an earlier search.
  calibration.mag_aligned_matrix.resize(0, 0);
  if (!isFit(calibration.mag_offset, calibration.mag_matrix) || !isFit(calibration.acc_offset, calibration.acc_matrix))
    return CalibrationError{"both sensors must be fitted before the alignment search"};
  const SensorCorrections corrections{calibration.mag_offset, calibration.mag_matrix, calibration.acc_offset, calibration.acc_matrix};
  auto alignment = alignSensors(sampleLists(calibration), corrections, x0);
  if (alignment) calibration.mag_aligned_matrix = alignment->matrix;
  return alignment;
}

Outcome<QByteArray> packCoefficientBlock(CalibrationData& calibration) {
  // Calls the two-argument overload, not this function; on failure an empty array replaces any
  // earlier block.
  auto block = packCoefficientBlock(calibration.mag_aligned_matrix, calibration.mag_offset);
  calibration.coefficient_block = block ? block.value() : QByteArray();
  return block;
}

}  // namespace zirn
