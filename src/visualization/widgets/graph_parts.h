#pragma once
// Pieces the graph panels share. Each keeps what it last showed, so that a
// tick with no change leaves every widget, axis and series untouched and
// nothing is repainted.

#include "look/colours.h"
#include "visualization/graph_axes.h"
#include "visualization/graph_points.h"

#include <QCheckBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QToolButton;

class QChart;
class QChartView;
class QLineSeries;
class QAbstractAxis;
class QCategoryAxis;

namespace zirn {

struct AppState;

QLabel* graphLabel(const QString& text, int pixel_size, QWidget* parent);

// Names a panel and gives it a 1 px right border in ZIRN_color.
void setRightBorder(QWidget* panel, const char* object_name);

// A check box ticked in ZIRN_color with a white tick, bound to one bool field.
// A plain box stores its new value; `on_click`, when given, runs instead.
class BoundCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  BoundCheckBox(AppState& state, bool AppState::*field, const QString& text, QWidget* parent);
  void setClickAction(std::function<void(AppState&)> on_click);
  void refresh();

 private:
  AppState& state_;
  bool AppState::*field_;
  std::function<void(AppState&)> on_click_;
};

struct BoxBinding {
  bool AppState::*field;
  const char* name;  // object name: the field's name
  const char* text;
};

// A 30 px gap, a caption, then check boxes each followed by its label.
class CheckBoxRow : public QWidget {
  Q_OBJECT
 public:
  CheckBoxRow(AppState& state, const QString& name, const QString& caption, std::initializer_list<BoxBinding> boxes,
              QWidget* parent);
  BoundCheckBox* box(std::size_t i) const { return boxes_.at(i); }
  void refresh();

 private:
  std::vector<BoundCheckBox*> boxes_;
};

// The settings areas' "Graph Settings" heading, after a 20 px gap.
QWidget* graphSettingsHeading(QWidget* parent);

// Title, Resume and Pause of a graph panel; the icon colours carry the state.
class GraphHeader : public QWidget {
  Q_OBJECT
 public:
  GraphHeader(const QString& title, const QString& resume_tooltip, const QString& pause_tooltip,
              const QString& name_prefix, QWidget* parent);
  // Each button runs its action on the state, then the panel redraws.
  void connectActions(AppState& state, void (*pause)(AppState&), void (*resume)(AppState&),
                      std::function<void()> redraw);
  void refresh(Colour play_colour, Colour pause_colour);
  QToolButton* resumeButton() const { return resume_; }
  QToolButton* pauseButton() const { return pause_; }

 private:
  QToolButton* resume_;
  QToolButton* pause_;
  Colour play_colour_ = 0;
  Colour pause_colour_ = 0;
};

// A numeric axis that changes only when its settings or its length do. Its
// labels are placed by us (a category axis with labels on the values), so
// that they read -2.56 … 0 rather than what summing the interval gives.
class AxisBinding {
 public:
  AxisBinding(QChart* chart, Qt::Alignment side, int labels_per_100px);
  QCategoryAxis* axis() const { return axis_; }
  void apply(const AxisSettings& wanted);
  // The plot area changed size: the labels may need to thin out.
  void setLength(double length_px);

 private:
  void relabel();
  QCategoryAxis* axis_;
  int labels_per_100px_;
  bool requested_once_ = false;
  AxisSettings requested_;
  AxisSettings drawn_;
  double length_px_ = 0;
  std::vector<AxisLabel> labels_;
};

// One line series; replaces its points only when they differ from the last.
class SeriesFeed {
 public:
  SeriesFeed(QChart* chart, const QString& name, Colour colour, int width, QAbstractAxis* x_axis,
             QAbstractAxis* y_axis);
  void setShown(bool shown);
  bool shown() const { return shown_; }
  // True when the series was given new points.
  bool show(const std::vector<ChartData>& points);
  QLineSeries* series() const { return series_; }

 private:
  QLineSeries* series_;
  bool shown_ = true;
  std::vector<ChartData> points_;
};

// A chart on a white background, legend below, no interaction, drawn without
// OpenGL or antialiasing. Its axes' label spacing follows its plot area.
class GraphChart {
 public:
  GraphChart(const QString& name, QWidget* parent);
  ~GraphChart();
  AxisBinding& addAxis(Qt::Alignment side, int labels_per_100px);
  SeriesFeed& addSeries(const QString& name, Colour colour, int width, AxisBinding& x, AxisBinding& y);
  QChart* chart() const { return chart_; }
  QChartView* view() const { return view_; }

 private:
  QChart* chart_;
  QChartView* view_;
  std::vector<std::unique_ptr<AxisBinding>> axes_;
  std::vector<bool> horizontal_;
  std::vector<std::unique_ptr<SeriesFeed>> series_;
};

}  // namespace zirn
