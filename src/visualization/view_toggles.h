#pragma once
// The Visualization group's three buttons and the locks behind them. An icon
// colour always tells its panel's state: green shown, white hidden by the
// user, red locked off because the IMU-only model is connected.

#include <string>
#include <string_view>

namespace zirn {

struct ViewState;

inline const std::string kAhrsOnlyTooltip = "This Feature is for AHRS Models Only!";

void toggleInertialGraph(ViewState& view);
void toggleAttitudeGraph(ViewState& view);
void toggleThreeDView(ViewState& view);

// Connect sequence: choosing a port restores the tooltips; the identity
// reply's model name sets locks, panels, colours and tooltips.
void restoreViewTooltips(ViewState& view);
void applyModelViews(ViewState& view, std::string_view model);

}  // namespace zirn
