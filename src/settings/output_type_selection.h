#pragma once
// The settings dialog's bar of six output type toggles (IMU, ORI, ROT, QUAT,
// DQ, DV). The IMU-only model computes no attitude, so while it is connected
// ORI, ROT and QUAT cannot stay selected.

#include <array>
#include <string>

namespace zirn {

inline constexpr int kOutputTypeCount = 6;
inline constexpr const char* kAhrsOnlyWarning = "This Feature is for AHRS Models Only!\r\n";

using OutputTypeFlags = std::array<bool, kOutputTypeCount>;

struct OutputTypeSelection {
  OutputTypeFlags selected{};
  int mask = 0;       // bit k for entry k
  std::string label;  // the selected names, each followed by one blank
  int warnings = 0;   // attitude entries refused: one warning line each
};

// The selection as it stands, with attitude entries refused when
// `imu_only_model` is true.
OutputTypeSelection settleOutputTypes(OutputTypeFlags selected, bool imu_only_model);

// A press on toggle `index` (0 IMU ... 5 DV): the entry flips, then the
// selection settles as above.
OutputTypeSelection pressOutputType(OutputTypeFlags selected, int index, bool imu_only_model);

}  // namespace zirn
