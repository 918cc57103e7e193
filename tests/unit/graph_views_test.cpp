/*
 * Checks pausing, locking and toggling of the graph panels on a plain AppState, without any
 * window. Pausing copies the live sample lists into the view, and the value functions read those
 * copies until the graph is resumed, then the live lists again. The connected model decides which
 * panels are locked, and the toggle functions obey those locks. Button and icon colours are
 * checked together with the flags they show, because both are separate fields that must change
 * together.
 */
#include "state/app_state.h"
#include "visualization/graph_series.h"
#include "visualization/view_toggles.h"

#include <gtest/gtest.h>

namespace zirn {
namespace {

TEST(MeasurementPause, FreezesIndependentCopiesAndTakesFreshOnesEachTime) {
  AppState state;
  // The two lists differ in length and content, so a copy taken from the wrong list would be
  // noticed.
  state.samples.accX_data_list = {1.0, 2.0};
  state.samples.magZ_data_list = {9.0};
  pauseMeasurementGraph(state);
  EXPECT_TRUE(state.view.measurement_graph_paused);
  EXPECT_EQ(state.view.measurement_graph_pause_button_color, colours::red);
  EXPECT_EQ(state.view.measurement_graph_play_button_color, ZIRN_color);
  EXPECT_EQ(state.view.accX_data_list_pause, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(state.view.magZ_data_list_pause, (std::vector<double>{9.0}));

  std::vector<double> shown;
  // The live list grows after the pause. The graph must still show two values, which proves that
  // the pause copied the list and does not refer to it.
  state.samples.accX_data_list.append(3.0);
  measurementValues(state, measurementSeries()[0], shown);
  EXPECT_EQ(shown, (std::vector<double>{1.0, 2.0}));

  state.samples.resetRollingLists();  // GO, settings sent: the copies stay
  EXPECT_EQ(state.view.accX_data_list_pause, (std::vector<double>{1.0, 2.0}));

  // The reset emptied the live list, so the fresh copy below holds 4.0 alone, with nothing left of
  // the earlier copy.
  state.samples.accX_data_list.append(4.0);
  pauseMeasurementGraph(state);  // paused again: fresh copy
  EXPECT_EQ(state.view.accX_data_list_pause, (std::vector<double>{4.0}));

  resumeMeasurementGraph(state);
  EXPECT_FALSE(state.view.measurement_graph_paused);
  EXPECT_EQ(state.view.measurement_graph_pause_button_color, ZIRN_color);
  EXPECT_EQ(state.view.measurement_graph_play_button_color, colours::green);
  // Resuming leaves the copies as they were. Only the paused flag decides which lists are shown,
  // so old copies do no harm until the next pause replaces them.
  EXPECT_EQ(state.view.accX_data_list_pause, (std::vector<double>{4.0}));
  state.samples.accX_data_list.append(5.0);
  // The output vector still holds the values of the previous call. They must be replaced, not
  // added to, which gives {4, 5}.
  measurementValues(state, measurementSeries()[0], shown);
  EXPECT_EQ(shown, (std::vector<double>{4.0, 5.0}));
}

TEST(AttitudePause, IsIndependentOfTheMeasurementGraphs) {
  AppState state;
  // Before the first pause the roll copy holds a single zero and is not empty.
  EXPECT_EQ(state.view.roll_data_list_pause, (std::vector<double>{0.0}));
  state.samples.roll_data_list = {10.0, 20.0};
  pauseAttitudeGraph(state);
  EXPECT_TRUE(state.view.attitude_graph_paused);
  EXPECT_FALSE(state.view.measurement_graph_paused);
  EXPECT_EQ(state.view.attitude_graph_pause_button_color, colours::red);
  EXPECT_EQ(state.view.attitude_graph_play_button_color, ZIRN_color);
  // The other graph's button keeps its start-up colour, so the two pause states share neither
  // flags nor colours.
  EXPECT_EQ(state.view.measurement_graph_pause_button_color, ZIRN_color);

  state.samples.roll_data_list.append(30.0);
  std::vector<double> shown;
  attitudeValues(state, attitudeLines()[0], shown);
  EXPECT_EQ(shown, (std::vector<double>{10.0, 20.0}));

  resumeAttitudeGraph(state);
  EXPECT_EQ(state.view.attitude_graph_play_button_color, colours::green);
  // Resuming brings back the sample that came during the pause: pausing stops the display and not
  // the recording.
  attitudeValues(state, attitudeLines()[0], shown);
  EXPECT_EQ(shown, (std::vector<double>{10.0, 20.0, 30.0}));
}

// A snapshot of the view fields that depend on the model. One comparison then covers all ten, and
// a field that changed by mistake fails the test even if no step names it.
struct Views {
  bool attitude_locked, three_d_locked;
  bool attitude, three_d, inertial;
  Colour attitude_colour, three_d_colour, inertial_colour;
  std::string attitude_tooltip, three_d_tooltip;
  friend bool operator==(const Views&, const Views&) = default;
};

Views viewsOf(const AppState& s) {
  // The values must follow the member order of Views. Neighbouring members share a type, so a
  // swapped pair would still compile.
  return {s.view.attitude_graph_locked,          s.view.three_d_view_locked,    s.view.show_attitude_graph,
          s.view.show_three_d_view,              s.view.show_inertial_graph,    s.view.show_attitude_graph_icon_color,
          s.view.threeD_view_icon_color,         s.view.show_inertial_graph_icon_color,
          s.view.attitude_graph_tooltip,         s.view.three_d_view_tooltip};
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Views. Without it a failed comparison would print the raw bytes of the object.
void PrintTo(const Views& v, std::ostream* os) {
  *os << "locks " << v.attitude_locked << v.three_d_locked << " shown " << v.attitude << v.three_d << v.inertial
      << std::hex << " colours " << v.attitude_colour << " " << v.three_d_colour << " " << v.inertial_colour
      << " tooltips '" << v.attitude_tooltip << "' '" << v.three_d_tooltip << "'";
}

TEST(ViewLocks, FollowTheConnectedModel) {
  using colours::green;
  using colours::red;
  using colours::white;
  const std::string ahrs_only = "This Feature is for AHRS Models Only!";
  const Views start_up{false, false, true, false, false, green, white, white, "Show Attitude Graph", "3D View"};
  // A locked panel is hidden and red, and its tooltip gives the reason. The inertial graph has no
  // lock and is shown in green.
  const Views imu_only{true, true, false, false, true, red, red, green, ahrs_only, ahrs_only};
  const Views ahrs{false, false, true, true, true, green, green, green, "Show Attitude Graph", "3D View"};

  AppState state;
  EXPECT_EQ(viewsOf(state), start_up);

  applyModelViews(state.view, "ZIRN-Motion-T16-KX-M");
  EXPECT_EQ(viewsOf(state), imu_only);

  // A port is chosen: only the tooltips go back.
  restoreViewTooltips(state.view);
  // The expected state is the locked one with two texts replaced, so this also checks that locks,
  // colours and visibility survive the restored tooltips.
  Views chosen = imu_only;
  chosen.attitude_tooltip = "Show Attitude Graph";
  chosen.three_d_tooltip = "3D View";
  EXPECT_EQ(viewsOf(state), chosen);

  // The same state is used again, so this step has to undo the locks, and not merely leave a fresh
  // state unlocked.
  applyModelViews(state.view, "ZIRN-Motion-T16");
  EXPECT_EQ(viewsOf(state), ahrs);
  applyModelViews(state.view, "Another-Model");
  EXPECT_EQ(viewsOf(state), ahrs);
}

TEST(ViewButtons, LockedPanelsStayHiddenAndRedHoweverOftenPressed) {
  AppState state;
  applyModelViews(state.view, "ZIRN-Motion-T16-KX-M");
  // Three presses cover odd and even counts. A plain flip would show the panels after the first
  // and third press.
  for (int press = 0; press < 3; ++press) {
    toggleAttitudeGraph(state.view);
    toggleThreeDView(state.view);
    EXPECT_FALSE(state.view.show_attitude_graph);
    EXPECT_FALSE(state.view.show_three_d_view);
    EXPECT_EQ(state.view.show_attitude_graph_icon_color, colours::red);
    EXPECT_EQ(state.view.threeD_view_icon_color, colours::red);
  }
  // Applying the model made this graph visible, so a single press hides it.
  toggleInertialGraph(state.view);  // never locked
  EXPECT_FALSE(state.view.show_inertial_graph);
  EXPECT_EQ(state.view.show_inertial_graph_icon_color, colours::white);
}

TEST(ViewButtons, EachPressFlipsItsPanelAndColour) {
  // The pointers to members let one loop check three buttons that use different fields of
  // ViewState.
  struct Case {
    void (*press)(ViewState&);
    bool ViewState::*shown;
    Colour ViewState::*colour;
  };
  const Case cases[] = {
      {toggleInertialGraph, &ViewState::show_inertial_graph, &ViewState::show_inertial_graph_icon_color},
      {toggleAttitudeGraph, &ViewState::show_attitude_graph, &ViewState::show_attitude_graph_icon_color},
      {toggleThreeDView, &ViewState::show_three_d_view, &ViewState::threeD_view_icon_color},
  };
  for (const Case& c : cases) {
    AppState state;  // before any connection: nothing locked
    // The panels do not start alike: at start-up the attitude graph is shown and the other two are
    // hidden. The expectations are therefore relative to the first value, with green for shown and
    // white for hidden.
    const bool initially = state.view.*c.shown;
    c.press(state.view);
    EXPECT_EQ(state.view.*c.shown, !initially);
    EXPECT_EQ(state.view.*c.colour, initially ? colours::white : colours::green);
    // The second press must restore both the flag and the colour, so neither can drift from the
    // other.
    c.press(state.view);
    EXPECT_EQ(state.view.*c.shown, initially);
    EXPECT_EQ(state.view.*c.colour, initially ? colours::green : colours::white);
  }
}

}  // namespace
}  // namespace zirn
