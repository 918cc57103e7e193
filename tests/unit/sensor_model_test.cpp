/*
 * Identifies a sensor by its model name and checks what that does to the attitude graph, the 3D
 * view and the stored angles. Each row names a model and the expected result, and one test body
 * runs for every row. The test connects modelIdentified to applyModelViews itself, and this has to
 * happen before identifyModel is called.
 */
#include "connection/connect_sequence.h"
#include "connection/device_session.h"
#include "state/app_state.h"
#include "visualization/view_toggles.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

struct ModelRow {
  std::string model;
  bool locked;
  Colour attitude_icon;
  std::string attitude_tooltip;
  std::string three_d_tooltip;
  double angles_after;
};

class SensorModel : public ::testing::TestWithParam<ModelRow> {};

TEST_P(SensorModel, LocksAttitudeViewsOnlyForTheImuOnlyModel) {
  const ModelRow& row = GetParam();
  DeviceSession session;
  AppState& state = session.state;
  // As the application follows the model.
  QObject::connect(&session, &DeviceSession::modelIdentified,
                   [&state](const std::string& model) { applyModelViews(state.view, model); });
  // A start value other than zero tells the two outcomes apart: the locked model sets the angles
  // to 0.0, the others leave 12.5.
  state.samples.roll = state.samples.pitch = state.samples.yaw = 12.5;
  state.view.show_three_d_view = !row.locked;  // the opposite of what is expected
  state.view.three_d_view_tooltip = "3D View";

  // The lambda is connected without a context object and so runs directly inside the emit. The
  // views have changed by the time this returns, with no event loop needed.
  identifyModel(session, row.model);
  EXPECT_EQ(state.identity.model, row.model);
  EXPECT_EQ(state.view.attitude_graph_locked, row.locked);
  EXPECT_EQ(state.view.three_d_view_locked, row.locked);
  EXPECT_EQ(state.view.show_attitude_graph, !row.locked);
  EXPECT_EQ(state.view.show_three_d_view, !row.locked);
  EXPECT_TRUE(state.view.show_inertial_graph);
  EXPECT_EQ(state.view.show_attitude_graph_icon_color, row.attitude_icon);
  EXPECT_EQ(state.view.threeD_view_icon_color, row.attitude_icon);
  EXPECT_EQ(state.view.show_inertial_graph_icon_color, colours::green);
  EXPECT_EQ(state.view.attitude_graph_tooltip, row.attitude_tooltip);
  EXPECT_EQ(state.view.three_d_view_tooltip, row.three_d_tooltip);
  EXPECT_EQ(state.samples.roll, row.angles_after);
  EXPECT_EQ(state.samples.pitch, row.angles_after);
  EXPECT_EQ(state.samples.yaw, row.angles_after);
}

const std::string kAhrsOnly = "This Feature is for AHRS Models Only!";

// The first two names differ only in the ending -KX-M, so a check of the shared beginning alone
// would fail one of the rows.
INSTANTIATE_TEST_SUITE_P(
    Models, SensorModel,
    ::testing::Values(ModelRow{"ZIRN-Motion-T16-KX-M", true, colours::red, kAhrsOnly, kAhrsOnly, 0.0},
                      ModelRow{"ZIRN-Motion-T16", false, colours::green, "Show Attitude Graph", "3D View", 12.5},
                      // Any other name counts as the attitude model.
                      ModelRow{"Something-Else", false, colours::green, "Show Attitude Graph", "3D View", 12.5}));

}  // namespace
}  // namespace zirn
