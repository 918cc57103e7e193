#pragma once
// Pieces the graph panels share. Each keeps what it last showed, so that a
// tick with no change leaves every widget, axis and series untouched and
// nothing is repainted.

#include "look/colours.h"
#include "visualization/graph_axes.h"
#include "visualization/graph_points.h"

#include <QBrush>
#include <QChartView>
#include <QCheckBox>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPainter;
class QToolButton;

class QChart;
class QLineSeries;
class QAbstractAxis;
class QCategoryAxis;
class QGraphicsSimpleTextItem;

namespace zirn {

struct AppState;
struct ViewState;

QLabel* graphLabel(const QString& text, int pixel_size, QWidget* parent);

// Names a panel and gives it a 1 px right border in ZIRN_color.
void setRightBorder(QWidget* panel, const char* object_name);

// A check box ticked in ZIRN_color with a white tick, bound to one bool field.
// A plain box stores its new value; `on_click`, when given, runs instead.
class BoundCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  BoundCheckBox(AppState& state, bool ViewState::*field, const QString& text, QWidget* parent);
  void setClickAction(std::function<void(AppState&)> on_click);
  void refresh();

 private:
  AppState& state_;
  bool ViewState::*field_;
  std::function<void(AppState&)> on_click_;
};

struct BoxBinding {
  bool ViewState::*field;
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
// that they read -2.56 … 0 rather than what summing the interval gives. Every
// label shows while they fit; only labels that would overlap are thinned.
// The chart component elides a vertical label to "..." once the axis gives
// it less than about 23 px, however far apart the labels are, so the labels
// of a left axis are drawn by us beside the plot area (the component's own,
// transparent, still keep their room).
class AxisBinding {
 public:
  AxisBinding(QChart* chart, Qt::Alignment side);
  QCategoryAxis* axis() const { return axis_; }
  // The range the axis shows.
  double min() const;
  double max() const;
  void apply(const AxisSettings& wanted);
  // The plot area changed size: the labels may need to thin out.
  void setLength(double length_px);
  // The plot area moved or changed size.
  void setPlotArea(const QRectF& plot_area);

 private:
  void relabel();
  // How much room one label takes along the axis, with a small gap.
  double labelExtent(const std::vector<AxisLabel>& labels) const;
  void placeDrawnLabels();
  QChart* chart_;
  QCategoryAxis* axis_;
  bool horizontal_;
  bool draws_labels_;
  QRectF plot_area_;
  QBrush label_brush_;
  std::vector<QGraphicsSimpleTextItem*> drawn_labels_;
  bool requested_once_ = false;
  AxisSettings requested_;
  AxisSettings drawn_;
  double length_px_ = 0;
  std::vector<AxisLabel> labels_;
};

class CurveLayer;

// One curve as a polyline in the painter's pen, the way the component draws
// it (wide pens may differ from its joins by a few pixels).
void drawCurve(QPainter& painter, const QList<QPointF>& points);

// One line series; replaces its points only when they differ from the last.
// The legend lists it only while it is shown and has a point. The series
// holds the points, names the curve in the legend and carries its pen; the
// chart's layer of curves draws it.
class SeriesFeed {
 public:
  SeriesFeed(QChart* chart, CurveLayer* layer, const QString& name, Colour colour, int width, AxisBinding& x_axis,
             AxisBinding& y_axis);
  void setShown(bool shown);
  bool shown() const { return shown_; }
  // True when the series was given new points.
  bool show(const std::vector<ChartData>& points);
  QLineSeries* series() const { return series_; }
  const std::vector<ChartData>& points() const { return points_; }
  const AxisBinding& xAxis() const { return x_; }
  const AxisBinding& yAxis() const { return y_; }

 private:
  void updateLegend();
  QChart* chart_;
  CurveLayer* layer_;
  QLineSeries* series_;
  const AxisBinding& x_;
  const AxisBinding& y_;
  bool shown_ = true;
  std::vector<ChartData> points_;
};

// A chart view that keeps a picture of all but the curves (background, grid,
// axes, labels, legend): a repaint copies the picture and draws the curves
// over it. Whatever changes in the scene (an item moved, shown, hidden or
// redrawn) makes the picture stale; the scene reports every such change, so
// nothing else has to know what the picture shows. The curves are kept out
// of the scene's reports and ask the view for their repaints directly.
class GraphView : public QChartView {
  Q_OBJECT
 public:
  GraphView(QChart* chart, QWidget* parent);
  void keepPicture(CurveLayer* curves);
  // The curves changed in this area of the scene.
  void curvesChanged(const QRectF& scene_area);
  // Off: every repaint draws the whole chart, as the component does.
  void setKeepsPicture(bool keeps);
  int picturesDrawn() const { return pictures_drawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawPicture();
  void coverViewport();
  CurveLayer* curves_ = nullptr;
  bool keeps_picture_ = true;
  bool stale_ = true;
  int pictures_drawn_ = 0;
  QPixmap picture_;
};

// A chart on a white background, legend below, no interaction, drawn without
// OpenGL or antialiasing. Its axes' label spacing follows its plot area.
class GraphChart {
 public:
  GraphChart(const QString& name, QWidget* parent);
  ~GraphChart();
  AxisBinding& addAxis(Qt::Alignment side);
  SeriesFeed& addSeries(const QString& name, Colour colour, int width, AxisBinding& x, AxisBinding& y);
  QChart* chart() const { return chart_; }
  GraphView* view() const { return view_; }

 private:
  QChart* chart_;
  GraphView* view_;
  CurveLayer* curves_;
  std::vector<std::unique_ptr<AxisBinding>> axes_;
  std::vector<std::unique_ptr<SeriesFeed>> series_;
};

}  // namespace zirn
