/*
 * Clears what the model cannot offer, then derives mask and label from the remaining flags, so the
 * three agree; a press runs the same pass after its flip.
 */
#include "settings/output_type_selection.h"

#include "serial/output_types.h"

namespace zirn {

namespace {
constexpr bool isAttitudeType(int index) { return index >= 1 && index <= 3; }  // ORI, ROT, QUAT
}  // namespace

OutputTypeSelection settleOutputTypes(OutputTypeFlags selected, bool imu_only_model) {
  OutputTypeSelection result;
  for (int k = 0; k < kOutputTypeCount; ++k) {
    if (selected[k] && imu_only_model && isAttitudeType(k)) {
      selected[k] = false;
      ++result.warnings;
    }
    // Reached after the refusal above: IMU and ORI on the IMU-only model give mask 1 and one
    // warning.
    if (selected[k]) result.mask |= 1 << k;
  }
  result.selected = selected;
  result.label = outputTypesFromMask(result.mask).label;
  return result;
}

OutputTypeSelection pressOutputType(OutputTypeFlags selected, int index, bool imu_only_model) {
  // An index outside 0 to 5 flips nothing, but the selection still settles.
  if (index >= 0 && index < kOutputTypeCount) selected[index] = !selected[index];
  return settleOutputTypes(selected, imu_only_model);
}

}  // namespace zirn
