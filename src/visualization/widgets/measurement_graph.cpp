/*
 * Builds the panel that plots the nine measurement series, either together in one chart or in
 * three stacked charts, with a settings strip below. Both forms are built once in the constructor
 * and held in a stacked layout; refresh() reads AppState, picks the form and updates the header,
 * the check boxes and only that form's axes and series. The header's buttons change the state and
 * then call refresh(). Both forms keep their axes by sensor group and their series in the order of
 * measurementSeries(), so refreshForm() serves either one.
 */
#include "visualization/widgets/measurement_graph.h"

#include "state/app_state.h"
#include "visualization/graph_points.h"
#include "visualization/graph_series.h"
#include "visualization/widgets/graph_parts.h"
#include "visualization/widgets/time_limits_editor.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zirn {

namespace {
using S = ViewState;

// A cell as wide as the time window editor above it.
QWidget* editorWideCell(int width, QWidget* parent) {
  auto* cell = new QWidget(parent);
  cell->setFixedWidth(width);
  auto* row = new QHBoxLayout(cell);
  // The margin lies inside the fixed width, so indenting the content by 30 px does not move
  // whatever follows the cell.
  row->setContentsMargins(30, 0, 0, 0);
  row->setSpacing(0);
  return cell;
}

QHBoxLayout* settingsRow(QVBoxLayout* column) {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  column->addLayout(row);
  return row;
}
}  // namespace

// Lays out three rows of two parts: the time window editor, the discrete box or a blank cell on
// the left, and one sensor's check boxes on the right. The left parts share one width, so the
// check box rows start at the same x.
MeasurementGraphSettings::MeasurementGraphSettings(AppState& state, QWidget* parent) : QWidget(parent) {
  setObjectName("measurement_graph_setting_widget");
  setFixedHeight(120);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(graphSettingsHeading(this));

  QHBoxLayout* row = settingsRow(column);
  time_limits_ = new TimeLimitsEditor(state, GraphWindow::measurement, this);
  row->addWidget(time_limits_);
  rows_.push_back(new CheckBoxRow(state, "Show_acceleration_axis_widget", "Show Axis(Accel): ",
                                  {{&S::show_accel_x, "show_accel_x", "X  "},
                                   {&S::show_accel_y, "show_accel_y", "Y  "},
                                   {&S::show_accel_z, "show_accel_z", "Z"}},
                                  this));
  row->addWidget(rows_.back(), 1);

  row = settingsRow(column);
  // No layout has run yet, so width() gives the width the editor has at the end of its own
  // construction; the editor must exist before this row is built.
  QWidget* discrete = editorWideCell(time_limits_->width(), this);
  discrete->layout()->addWidget(graphLabel("Discrete Graph: ", 12, discrete));
  auto* discrete_box = new BoundCheckBox(state, &S::discrete_graph, QString(), discrete);
  discrete_box->setObjectName("discrete_graph");
  discrete->layout()->addWidget(discrete_box);
  // QLayout has no addStretch(), hence the cast; it holds because editorWideCell() installs a
  // QHBoxLayout.
  static_cast<QHBoxLayout*>(discrete->layout())->addStretch(1);
  discrete_box_ = discrete_box;
  row->addWidget(discrete);
  rows_.push_back(new CheckBoxRow(state, "Show_gyroscope_axis_widget", "Show Axis(Gyro):  ",
                                  {{&S::show_gyro_x, "show_gyro_x", "X  "},
                                   {&S::show_gyro_y, "show_gyro_y", "Y  "},
                                   {&S::show_gyro_z, "show_gyro_z", "Z"}},
                                  this));
  row->addWidget(rows_.back(), 1);

  row = settingsRow(column);
  // Blank, it only keeps the third row of boxes in line with the two above.
  row->addWidget(editorWideCell(time_limits_->width(), this));
  rows_.push_back(new CheckBoxRow(state, "Show_magnetometer_axis_widget", "Show Axis(Mag):   ",
                                  {{&S::show_mag_x, "show_mag_x", "X  "},
                                   {&S::show_mag_y, "show_mag_y", "Y  "},
                                   {&S::show_mag_z, "show_mag_z", "Z"}},
                                  this));
  row->addWidget(rows_.back(), 1);
}

void MeasurementGraphSettings::refresh() {
  discrete_box_->refresh();
  for (CheckBoxRow* row : rows_) row->refresh();
}

MeasurementGraph::MeasurementGraph(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setRightBorder(this, "Measurement_graph");
  auto* column = new QVBoxLayout(this);
  // The 1 px on the right keeps the children off the panel's border.
  column->setContentsMargins(0, 0, 1, 0);
  column->setSpacing(0);

  header_ = new GraphHeader("Measurement Graphs", "Resume Measurement Graph", "Pause Measurement Graph",
                            "measurement_graph", this);
  // The lambda runs only on a click, after the constructor has finished, so it may use members
  // that are set further down.
  header_->connectActions(state_, pauseMeasurementGraph, resumeMeasurementGraph, [this] { refresh(); });
  column->addWidget(header_);

  auto* graphs = new QWidget(this);
  stack_ = new QStackedLayout(graphs);
  buildOneChart();
  buildThreeCharts();
  stack_->addWidget(one_.widget);
  stack_->addWidget(three_.widget);
  column->addWidget(graphs, 1);

  settings_ = new MeasurementGraphSettings(state_, this);
  column->addWidget(settings_);
  // Must come last: refresh() uses the header, the settings, the stack and both forms.
  refresh();
}

// Defined here because the header only forward declares GraphChart, and destroying a unique_ptr to
// it needs the complete type.
MeasurementGraph::~MeasurementGraph() = default;

void MeasurementGraph::buildOneChart() {
  auto chart = std::make_unique<GraphChart>("measurement_one_graph_widget", this);
  AxisBinding& time = chart->addAxis(Qt::AlignBottom);
  // Braced lists are evaluated left to right, so group 0 gets the left axis and groups 1 and 2 the
  // right ones, in that order.
  one_.value = {&chart->addAxis(Qt::AlignLeft), &chart->addAxis(Qt::AlignRight), &chart->addAxis(Qt::AlignRight)};
  // One axis stands in all three slots so that refreshForm() can index by group; applying equal
  // settings to it again changes nothing.
  one_.time = {&time, &time, &time};
  const auto& table = measurementSeries();
  // The form has nine series slots, so the table must not hold more than nine rows.
  for (std::size_t i = 0; i < table.size(); ++i)
    one_.series[i] = &chart->addSeries(table[i].name, table[i].colour, 1, time,
                                       *one_.value[static_cast<std::size_t>(table[i].group)]);
  one_.widget = new QWidget(this);
  auto* margins = new QVBoxLayout(one_.widget);
  margins->setContentsMargins(10, 0, 10, 0);
  margins->addWidget(chart->view());
  // Moving the pointer leaves the GraphChart where it is, so the axis and series pointers stored
  // above stay valid.
  one_.charts.push_back(std::move(chart));
}

void MeasurementGraph::buildThreeCharts() {
  static const char* names[] = {"measurement_accel_graph", "measurement_gyro_graph", "measurement_mag_graph"};
  three_.widget = new QWidget(this);
  three_.widget->setObjectName("measurement_three_graphs_widget");
  auto* column = new QVBoxLayout(three_.widget);
  column->setContentsMargins(10, 0, 10, 0);
  column->setSpacing(0);
  const auto& table = measurementSeries();
  for (std::size_t group = 0; group < 3; ++group) {
    auto chart = std::make_unique<GraphChart>(names[group], three_.widget);
    three_.time[group] = &chart->addAxis(Qt::AlignBottom);
    three_.value[group] = &chart->addAxis(Qt::AlignLeft);
    // Takes three table rows per group, for example rows 3 to 5 for group 1. The row's own group
    // is not looked at here, so the table must list its rows in group order, three to a group.
    for (std::size_t i = group * 3; i < group * 3 + 3; ++i)
      three_.series[i] = &chart->addSeries(table[i].discrete_name, table[i].discrete_colour, 1, *three_.time[group],
                                           *three_.value[group]);
    column->addWidget(chart->view(), 1);
    three_.charts.push_back(std::move(chart));
  }
}

void MeasurementGraph::refresh() {
  header_->refresh(state_.view.measurement_graph_play_button_color, state_.view.measurement_graph_pause_button_color);
  settings_->refresh();
  // The state alone decides the form. The form left hidden is not updated and catches up in the
  // refresh that shows it again.
  form_ = state_.view.discrete_graph ? MeasurementForm::three_charts : MeasurementForm::one_chart;
  Form& form = form_ == MeasurementForm::one_chart ? one_ : three_;
  if (stack_->currentWidget() != form.widget) stack_->setCurrentWidget(form.widget);
  refreshForm(form, form_);
}

void MeasurementGraph::refreshForm(Form& form, MeasurementForm which) {
  const AxisSettings time = measurementTimeAxis(state_.view, which);
  for (std::size_t group = 0; group < 3; ++group) {
    form.time[group]->apply(time);
    form.value[group]->apply(measurementValueAxis(state_.view, static_cast<SensorGroup>(group), which));
  }
  const auto& table = measurementSeries();
  for (std::size_t i = 0; i < table.size(); ++i) {
    SeriesFeed& feed = *form.series[i];
    feed.setShown(state_.view.*table[i].shown);
    // A hidden series keeps its old points and costs no conversion; once shown again it gets
    // current ones in the same pass.
    if (!feed.shown()) continue;
    // values_ is one buffer reused for each series, so its content counts only until the next turn
    // of the loop.
    measurementValues(state_, table[i], values_);
    feed.show(pointList(values_, state_.settings.odr));
  }
}

void MeasurementGraph::forgetEditorTexts() { settings_->timeLimits()->clearTexts(); }

QChart* MeasurementGraph::oneChart() const { return one_.charts.front()->chart(); }

std::array<QChart*, 3> MeasurementGraph::threeCharts() const {
  // Order of the sensor groups: accelerometer, gyroscope, magnetometer, as buildThreeCharts()
  // added them.
  return {three_.charts[0]->chart(), three_.charts[1]->chart(), three_.charts[2]->chart()};
}

}  // namespace zirn
