/*
 * Builds the attitude panel once, then brings it up to date from AppState through refresh(), which
 * GraphArea's tick calls while the panel is shown. Button and unit box clicks change the state
 * first and then call refresh() themselves, so the result does not wait for the next tick. The
 * widgets keep no settings of their own that refresh() would have to merge back.
 */
#include "visualization/widgets/attitude_graph.h"

#include "state/app_state.h"
#include "visualization/graph_axes.h"
#include "visualization/graph_points.h"
#include "visualization/graph_series.h"
#include "visualization/graph_settings.h"
#include "visualization/widgets/graph_parts.h"
#include "visualization/widgets/time_limits_editor.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zirn {

AttitudeGraph::AttitudeGraph(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  using S = ViewState;
  setRightBorder(this, "Attitude_graph");
  auto* column = new QVBoxLayout(this);
  // The 1 px right margin keeps the children off the border line that setRightBorder draws.
  column->setContentsMargins(0, 0, 1, 0);
  column->setSpacing(0);

  header_ = new GraphHeader("Attitude Graph", "Resume Attitude Graph", "Pause Attitude Graph", "attitude_graph", this);
  header_->connectActions(state_, pauseAttitudeGraph, resumeAttitudeGraph, [this] { refresh(); });
  column->addWidget(header_);

  chart_ = std::make_unique<GraphChart>("attitude_chart", this);
  // Both axes must exist before the loop below, as each series is attached to them by reference.
  time_ = &chart_->addAxis(Qt::AlignBottom);
  value_ = &chart_->addAxis(Qt::AlignLeft);
  const auto& lines = attitudeLines();
  // lines_ has three slots, so attitudeLines() must not return more; refresh() relies on the same
  // index order.
  for (std::size_t i = 0; i < lines.size(); ++i)
    lines_[i] = &chart_->addSeries(lines[i].name, lines[i].colour, 2, *time_, *value_);
  auto* chart_margins = new QHBoxLayout();
  chart_margins->setContentsMargins(10, 0, 10, 0);
  chart_margins->addWidget(chart_->view());
  column->addLayout(chart_margins, 1);

  auto* settings = new QWidget(this);
  settings->setObjectName("attitude_graph_settings");
  settings->setFixedHeight(120);
  auto* settings_column = new QVBoxLayout(settings);
  settings_column->setContentsMargins(0, 0, 0, 0);
  settings_column->setSpacing(0);
  settings_column->addWidget(graphSettingsHeading(settings));
  auto* row = new QHBoxLayout();
  row->setSpacing(0);
  time_limits_ = new TimeLimitsEditor(state_, GraphWindow::attitude, settings);
  row->addWidget(time_limits_);
  show_axis_ = new CheckBoxRow(state_, "Show_axis_widget", "Show Axis: ",
                               {{&S::show_roll_axis, "show_roll_axis", "Roll  "},
                                {&S::show_pitch_axis, "show_pitch_axis", "Pitch  "},
                                {&S::show_yaw_axis, "show_yaw_axis", "Yaw"}},
                               settings);
  row->addWidget(show_axis_, 1);
  settings_column->addLayout(row);
  unit_ = new CheckBoxRow(state_, "Y_axis_angle_unit_method", "Y Axis Angle Unit: ",
                          {{&S::attitude_unit_degree, "attitude_unit_degree", "Degree  "},
                           {&S::attitude_unit_radian, "attitude_unit_radian", "Radian "}},
                          settings);
  // Each box applies its own unit whatever it would toggle to.
  unit_->box(0)->setClickAction([this](AppState& s) {
    // Replaces the box's default write to its own field. The whole panel is refreshed because the
    // other box, the value axis and the points depend on the unit too.
    chooseDegree(s.view);
    refresh();
  });
  unit_->box(1)->setClickAction([this](AppState& s) {
    chooseRadian(s.view);
    refresh();
  });
  settings_column->addWidget(unit_);
  settings_column->addSpacing(30);
  column->addWidget(settings);
  // Must stay last: refresh() dereferences the header, both box rows, the axes and the series.
  refresh();
}

// Defined here because unique_ptr needs the complete GraphChart, which the header only declares.
// chart_ goes before QWidget deletes its children, so GraphChart can still disconnect from its
// live view.
AttitudeGraph::~AttitudeGraph() = default;

void AttitudeGraph::refresh() {
  header_->refresh(state_.view.attitude_graph_play_button_color, state_.view.attitude_graph_pause_button_color);
  show_axis_->refresh();
  unit_->refresh();
  // Axes go before points: show() works out the area to repaint from the current axis ranges.
  time_->apply(attitudeTimeAxis(state_.view));
  value_->apply(attitudeValueAxis(state_.view));
  const auto& lines = attitudeLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines_[i]->setShown(state_.view.*lines[i].shown);
    // A hidden line keeps its old points; when shown again it gets new ones in this same pass.
    if (!lines_[i]->shown()) continue;
    // values_ is scratch space shared by the lines, so it is turned into points before the next
    // line reuses it.
    attitudeValues(state_, lines[i], values_);
    lines_[i]->show(attitudePointList(values_, state_.settings.odr, state_.view.attitude_unit_degree));
  }
}

void AttitudeGraph::forgetEditorTexts() { time_limits_->clearTexts(); }

QChart* AttitudeGraph::chart() const { return chart_->chart(); }

}  // namespace zirn
