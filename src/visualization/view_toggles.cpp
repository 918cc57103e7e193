/*
 * Flips the panel flags in ViewState and recolours the icons in the same call, so flag and colour
 * never drift apart. The two lockable panels share one helper, while a new model name overwrites
 * locks, flags, colours and tooltips together. No widget is touched here: GraphArea's tick reads
 * the flags and shows or hides the panels.
 */
#include "visualization/view_toggles.h"

#include "serial/sensor_models.h"
#include "state/app_state.h"

namespace zirn {

namespace {
Colour shownColour(bool shown) { return shown ? colours::green : colours::white; }

// A click on a locked panel still writes: it forces the panel hidden and the icon red, whatever
// they were.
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

void toggleInertialGraph(ViewState& view) {
  view.show_inertial_graph = !view.show_inertial_graph;
  view.show_inertial_graph_icon_color = shownColour(view.show_inertial_graph);
}

void toggleAttitudeGraph(ViewState& view) {
  toggleLockable(view.attitude_graph_locked, view.show_attitude_graph, view.show_attitude_graph_icon_color);
}

void toggleThreeDView(ViewState& view) {
  toggleLockable(view.three_d_view_locked, view.show_three_d_view, view.threeD_view_icon_color);
}

void restoreViewTooltips(ViewState& view) {
  view.attitude_graph_tooltip = "Show Attitude Graph";
  view.three_d_view_tooltip = "3D View";
}

void applyModelViews(ViewState& view, std::string_view model) {
  const bool imu_only = model == kImuOnlyModelName;
  view.attitude_graph_locked = imu_only;
  view.three_d_view_locked = imu_only;
  // Overrides the user's choice: a name other than kImuOnlyModelName shows both panels even if
  // they were hidden.
  view.show_attitude_graph = !imu_only;
  view.show_three_d_view = !imu_only;
  view.show_inertial_graph = true;
  const Colour attitude_colour = imu_only ? colours::red : colours::green;
  view.show_attitude_graph_icon_color = attitude_colour;
  view.threeD_view_icon_color = attitude_colour;
  view.show_inertial_graph_icon_color = colours::green;
  if (imu_only) {
    view.attitude_graph_tooltip = kAhrsOnlyTooltip;
    view.three_d_view_tooltip = kAhrsOnlyTooltip;
  } else {
    restoreViewTooltips(view);
  }
}

}  // namespace zirn
