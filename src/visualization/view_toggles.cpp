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
  state.view.show_inertial_graph = !state.view.show_inertial_graph;
  state.view.show_inertial_graph_icon_color = shownColour(state.view.show_inertial_graph);
}

void toggleAttitudeGraph(AppState& state) {
  toggleLockable(state.view.attitude_graph_locked, state.view.show_attitude_graph, state.view.show_attitude_graph_icon_color);
}

void toggleThreeDView(AppState& state) {
  toggleLockable(state.view.three_d_view_locked, state.view.show_three_d_view, state.view.threeD_view_icon_color);
}

void restoreViewTooltips(AppState& state) {
  state.view.attitude_graph_tooltip = "Show Attitude Graph";
  state.view.three_d_view_tooltip = "3D View";
}

void applyModelViews(AppState& state, std::string_view model) {
  const bool imu_only = model == kImuOnlyModelName;
  state.view.attitude_graph_locked = imu_only;
  state.view.three_d_view_locked = imu_only;
  state.view.show_attitude_graph = !imu_only;
  state.view.show_three_d_view = !imu_only;
  state.view.show_inertial_graph = true;
  const Colour attitude_colour = imu_only ? colours::red : colours::green;
  state.view.show_attitude_graph_icon_color = attitude_colour;
  state.view.threeD_view_icon_color = attitude_colour;
  state.view.show_inertial_graph_icon_color = colours::green;
  if (imu_only) {
    state.view.attitude_graph_tooltip = kAhrsOnlyTooltip;
    state.view.three_d_view_tooltip = kAhrsOnlyTooltip;
  } else {
    restoreViewTooltips(state);
  }
}

}  // namespace zirn
