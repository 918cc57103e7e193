#include "visualization/widgets/graph_area.h"

#include "state/app_state.h"
#include "visualization/widgets/attitude_graph.h"
#include "visualization/widgets/graph_parts.h"
#include "visualization/widgets/measurement_graph.h"
#include "visualization/widgets/three_d_view.h"

#include <QHBoxLayout>
#include <QTimer>

namespace zirn {

namespace {
// Shows or hides a panel; returns true when it has just been hidden.
bool place(QWidget* panel, bool shown) {
  if (panel->isVisibleTo(panel->parentWidget()) == shown) return false;
  panel->setVisible(shown);
  return !shown;
}
}  // namespace

GraphArea::GraphArea(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName("Graphand3DViewContainer");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  attitude_ = new AttitudeGraph(state_, this);
  measurement_ = new MeasurementGraph(state_, this);
  placeholder_ = new QWidget(this);
  setRightBorder(placeholder_, "graph_area_placeholder");
  three_d_ = new ThreeDView(state_, this);
  three_d_->tickFromOwner();  // refreshed by this area's tick, once per tick

  // The graphs and the placeholder share the width the 3D view leaves.
  row->addWidget(attitude_, 1);
  row->addWidget(measurement_, 1);
  row->addWidget(placeholder_, 1);
  row->addWidget(three_d_, 0, Qt::AlignTop);

  timer_ = new QTimer(this);
  timer_->setInterval(50);
  connect(timer_, &QTimer::timeout, this, &GraphArea::tick);
  tick();
  timer_->start();
}

void GraphArea::tick() {
  if (place(attitude_, state_.show_attitude_graph)) attitude_->forgetEditorTexts();
  if (place(measurement_, state_.show_inertial_graph)) measurement_->forgetEditorTexts();
  place(placeholder_, !state_.show_attitude_graph && !state_.show_inertial_graph);
  place(three_d_, state_.show_three_d_view);
  if (state_.show_attitude_graph) attitude_->refresh();
  if (state_.show_inertial_graph) measurement_->refresh();
  if (state_.show_three_d_view) three_d_->refresh();
}

}  // namespace zirn
