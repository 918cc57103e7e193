/*
 * Empties the graph lists in place, so they hold no value afterwards, whereas a new LiveSamples
 * starts each with one 0.0.
 */
#include "state/live_samples.h"

namespace zirn {

void LiveSamples::resetRollingLists() {
  for (RollingList* list : {&roll_data_list, &pitch_data_list, &yaw_data_list, &accX_data_list,
                            &accY_data_list, &accZ_data_list, &gyroX_data_list, &gyroY_data_list,
                            &gyroZ_data_list, &magX_data_list, &magY_data_list, &magZ_data_list})
    *list = RollingList();
}

}  // namespace zirn
