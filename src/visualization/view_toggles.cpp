#include "visualization/view_toggles.h"

#include "serial/sensor_models.h"
#include "state/app_state.h"

namespace zirn {

namespace {
Colour shownColour(bool shown) { return shown ? colours::green : colours::white; }

void toggleLockable(bool locked, bool& shown, Colour& icon) {
  if (locked) {
    shown = false;
    icon = colours::red;
    return;
  }
  shown = !shown;
  icon = shownColour(shown);
}
}  // namespace

void toggleInertialGraph(AppState& state) {
  state.show_inertial_graph = !state.show_inertial_graph;
  state.show_inertial_graph_icon_color = shownColour(state.show_inertial_graph);
}

void toggleAttitudeGraph(AppState& state) {
  toggleLockable(state.attitude_graph_locked, state.show_attitude_graph, state.show_attitude_graph_icon_color);
}

void toggleThreeDView(AppState& state) {
  toggleLockable(state.three_d_view_locked, state.show_three_d_view, state.threeD_view_icon_color);
}

void restoreViewTooltips(AppState& state) {
  state.attitude_graph_tooltip = "Show Attitude Graph";
  state.three_d_view_tooltip = "3D View";
}

void applyModelViews(AppState& state, std::string_view model) {
  const bool imu_only = model == kImuOnlyModelName;
  state.attitude_graph_locked = imu_only;
  state.three_d_view_locked = imu_only;
  state.show_attitude_graph = !imu_only;
  state.show_three_d_view = !imu_only;
  state.show_inertial_graph = true;
  const Colour attitude_colour = imu_only ? colours::red : colours::green;
  state.show_attitude_graph_icon_color = attitude_colour;
  state.threeD_view_icon_color = attitude_colour;
  state.show_inertial_graph_icon_color = colours::green;
  if (imu_only) {
    state.attitude_graph_tooltip = kAhrsOnlyTooltip;
    state.three_d_view_tooltip = kAhrsOnlyTooltip;
  } else {
    restoreViewTooltips(state);
  }
}

}  // namespace zirn
