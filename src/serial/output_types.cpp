/*
 * Turns the output bit mask into flags and a label, and flags back into a mask.
 */
#include "serial/output_types.h"

namespace zirn {

OutputTypes outputTypesFromMask(long long mask) {
  OutputTypes types;
  for (std::size_t k = 0; k < kOutputTypeNames.size(); ++k) {
    // Mask 5 sets flags 0 and 2, so the label becomes "IMU ROT ".
    bool set = (mask >> k) & 1;
    types.flags.push_back(set);
    if (set) {
      types.label += kOutputTypeNames[k];
      types.label += ' ';
    }
  }
  return types;
}

long long maskFromOutputTypes(const std::vector<bool>& flags) {
  long long mask = 0;
  for (std::size_t k = 0; k < flags.size() && k < kOutputTypeNames.size(); ++k)
    if (flags[k]) mask |= 1LL << k;
  return mask;
}

}  // namespace zirn
