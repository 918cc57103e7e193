#include "visualization/widgets/graph_parts.h"

#include "look/icons.h"
#include "look/theme.h"
#include "state/app_state.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QCategoryAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zirn {

namespace {
QFont pixelFont(int pixel_size) {
  QFont font;
  font.setPixelSize(pixel_size);
  return font;
}

// Draws check box indicators as a rounded box: filled in ZIRN_color with a
// white tick when ticked, outlined in ZIRN_color otherwise.
class GraphCheckStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorCheckBox) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor zirn = qcolour(ZIRN_color);
    if (option->state & State_On) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(zirn);
      painter->drawRoundedRect(box, 2, 2);
      QPainterPath tick;
      tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
      tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
      tick.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.30);
      painter->setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(tick);
    } else {
      painter->setPen(QPen(zirn, 1.5));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(box, 2, 2);
    }
    painter->restore();
  }
};

QStyle* graphCheckStyle() {
  static QStyle* style = new GraphCheckStyle;  // lives as long as the application
  return style;
}

QToolButton* headerButton(const QString& tooltip, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(tooltip);
  button->setFixedSize(35, 35);
  button->setIconSize(QSize(25, 25));
  button->setCursor(Qt::PointingHandCursor);
  const QString zirn = cssColour(ZIRN_color);
  button->setStyleSheet(QString("QToolButton { background: %1; border: none; border-left: 1px solid %2;"
                                " border-bottom: 1px solid %2; border-radius: 4px; padding: 0px; }"
                                "QToolButton:hover { background: %3; }")
                            .arg(cssColour(ZIRN_icon_color), zirn, cssColour(ZIRN_color_4)));
  return button;
}

void styleAxis(QCategoryAxis* axis) {
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setGridLinePen(QPen(qcolour(ZIRN_color_2), 0.7));
  axis->setMinorGridLineVisible(false);
  axis->setLabelsFont(pixelFont(12));
  axis->setTitleFont(pixelFont(12));
}

void setZirnText(QWidget* widget, int pixel_size) {
  widget->setFont(pixelFont(pixel_size));
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, qcolour(ZIRN_color));
  widget->setPalette(palette);
}

QChart* graphChart() {
  auto* chart = new QChart();
  chart->setTitle(QString());
  chart->setMargins(QMargins(10, 10, 10, 10));
  chart->setBackgroundRoundness(0);
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundPen(Qt::NoPen);
  chart->setPlotAreaBackgroundVisible(true);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundPen(QPen(qcolour(ZIRN_color_2), 0.7));
  // No animations: series animations restart on every new set of points and
  // never finish, and an animated category axis reads past its labels when
  // they change mid-animation (Qt Charts 6.4 crashes).
  chart->setAnimationOptions(QChart::NoAnimation);
  QLegend* legend = chart->legend();
  legend->setVisible(true);
  legend->setAlignment(Qt::AlignBottom);
  legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
  legend->setFont(pixelFont(12));
  legend->setBackgroundVisible(false);
  return chart;
}

GraphView* graphView(QChart* chart, const QString& name, QWidget* parent) {
  auto* view = new GraphView(chart, parent);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing, false);
  view->setFrameShape(QFrame::NoFrame);
  view->setRubberBand(QChartView::NoRubberBand);
  view->setInteractive(false);
  view->setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
  view->setMinimumSize(200, 120);
  return view;
}
}  // namespace

QLabel* graphLabel(const QString& text, int pixel_size, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setZirnText(label, pixel_size);
  return label;
}

void setRightBorder(QWidget* panel, const char* object_name) {
  panel->setObjectName(object_name);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QString("#%1 { border-right: 1px solid %2; }").arg(object_name, cssColour(ZIRN_color)));
}

BoundCheckBox::BoundCheckBox(AppState& state, bool ViewState::*field, const QString& text, QWidget* parent)
    : QCheckBox(text, parent), state_(state), field_(field) {
  setStyle(graphCheckStyle());
  setZirnText(this, 12);
  setChecked(state_.view.*field_);
  connect(this, &QCheckBox::clicked, this, [this](bool checked) {
    if (on_click_)
      on_click_(state_);
    else
      state_.view.*field_ = checked;
    refresh();
  });
}

void BoundCheckBox::setClickAction(std::function<void(AppState&)> on_click) { on_click_ = std::move(on_click); }

void BoundCheckBox::refresh() {
  if (isChecked() != state_.view.*field_) setChecked(state_.view.*field_);
}

CheckBoxRow::CheckBoxRow(AppState& state, const QString& name, const QString& caption,
                         std::initializer_list<BoxBinding> boxes, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(30, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(graphLabel(caption, 12, this));
  for (const BoxBinding& binding : boxes) {
    auto* box = new BoundCheckBox(state, binding.field, binding.text, this);
    box->setObjectName(binding.name);
    boxes_.push_back(box);
    row->addWidget(box);
  }
  row->addStretch(1);
}

void CheckBoxRow::refresh() {
  for (BoundCheckBox* box : boxes_) box->refresh();
}

QWidget* graphSettingsHeading(QWidget* parent) {
  auto* heading = new QWidget(parent);
  auto* row = new QHBoxLayout(heading);
  row->setContentsMargins(20, 0, 0, 0);
  row->addWidget(graphLabel("Graph Settings", 16, heading));
  row->addStretch(1);
  return heading;
}

GraphHeader::GraphHeader(const QString& title, const QString& resume_tooltip, const QString& pause_tooltip,
                         const QString& name_prefix, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name_prefix + "_header");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(15, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(graphLabel(title, 24, this), 1);
  resume_ = headerButton(resume_tooltip, name_prefix + "_resume_button", this);
  pause_ = headerButton(pause_tooltip, name_prefix + "_pause_button", this);
  row->addWidget(resume_);
  row->addWidget(pause_);
}

void GraphHeader::connectActions(AppState& state, void (*pause)(AppState&), void (*resume)(AppState&),
                                 std::function<void()> redraw) {
  connect(pause_, &QToolButton::clicked, this, [&state, pause, redraw] {
    pause(state);
    redraw();
  });
  connect(resume_, &QToolButton::clicked, this, [&state, resume, redraw] {
    resume(state);
    redraw();
  });
}

void GraphHeader::refresh(Colour play_colour, Colour pause_colour) {
  if (play_colour != play_colour_) {
    play_colour_ = play_colour;
    resume_->setIcon(materialIcon(icon::play_circle_filled, qcolour(play_colour), 25));
  }
  if (pause_colour != pause_colour_) {
    pause_colour_ = pause_colour;
    pause_->setIcon(materialIcon(icon::pause_circle_filled, qcolour(pause_colour), 25));
  }
}

void drawCurve(QPainter& painter, const QList<QPointF>& points) {
  if (painter.pen().widthF() <= 1 || points.size() < 2) {
    painter.drawPolyline(points.constData(), int(points.size()));
    return;
  }
  // A wider pen strokes a polyline's outline with its joins, which costs more
  // than the rest of a graph's repaint; separate segments with square caps are
  // filled directly and cover the joins as well.
  thread_local QList<QLineF> segments;
  segments.clear();
  for (qsizetype i = 1; i < points.size(); ++i) segments.append(QLineF(points[i - 1], points[i]));
  painter.drawLines(segments.constData(), int(segments.size()));
}

// Draws the chart's curves in place of the chart component's own line items:
// those build and stroke an outline of every curve on each new set of points
// (for hit tests this chart never makes), which cost more than all the rest
// of a graph tick. Each curve is one aliased polyline of at most two points
// per pixel column, in the series' pen, clipped to the plot area and stacked
// above the grid like the component's lines.
class CurveLayer : public QGraphicsItem {
 public:
  explicit CurveLayer(QChart* chart) : QGraphicsItem(chart) { setZValue(kSeriesZ); }

  void add(const SeriesFeed* feed) { feeds_.push_back(feed); }

  void setPlotArea(const QRectF& area) {
    prepareGeometryChange();
    area_ = area;
  }

  // The view that keeps a picture under the curves. The curves' repaints go
  // to it directly: an update of this item would tell the scene that the
  // picture changed.
  void setView(GraphView* view) { view_ = view; }

  // Off while the view draws its picture of all but the curves.
  void setDrawsCurves(bool draws) { draws_curves_ = draws; }

  QRectF boundingRect() const override { return area_.adjusted(-2, -2, 2, 2); }

  void redrawAll() { askRepaint(boundingRect()); }

  // One curve got new points: only where it was and where it goes is drawn again.
  void curveChanged(const SeriesFeed* feed) {
    const auto drawn = drawn_bounds_.find(feed);
    QRectF dirty = bounds(feed);
    if (drawn != drawn_bounds_.end()) dirty |= drawn->second;
    if (!dirty.isEmpty()) askRepaint(dirty);
  }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (area_.isEmpty() || !draws_curves_) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRect(clipRect());
    for (const SeriesFeed* feed : feeds_) {
      drawn_bounds_[feed] = QRectF();
      if (!pixelPoints(feed)) continue;
      drawn_bounds_[feed] = boundsOf(feed);
      const std::vector<PixelPoint> kept = columnDecimated(pixels_);
      polyline_.resize(qsizetype(kept.size()));
      for (std::size_t i = 0; i < kept.size(); ++i) polyline_[qsizetype(i)] = QPointF(kept[i].x, kept[i].y);
      painter->setPen(feed->series()->pen());
      drawCurve(*painter, polyline_);
    }
    painter->restore();
  }

 private:
  // Where the chart component puts its series, above grid and axes.
  static constexpr double kSeriesZ = 4;

  // The curve's points on the plot area into pixels_; false when nothing is drawn.
  bool pixelPoints(const SeriesFeed* feed) {
    pixels_.clear();
    if (area_.isEmpty() || !feed->shown() || feed->points().size() < 2) return false;
    const double x_span = feed->xAxis().max() - feed->xAxis().min();
    const double y_span = feed->yAxis().max() - feed->yAxis().min();
    if (!(x_span > 0) || !(y_span > 0)) return false;
    const double x_scale = area_.width() / x_span, y_scale = area_.height() / y_span;
    for (const ChartData& p : feed->points())
      pixels_.push_back({area_.left() + (p.x - feed->xAxis().min()) * x_scale,
                         area_.bottom() - (p.y - feed->yAxis().min()) * y_scale});
    return true;
  }

  // What the curve in pixels_ covers, with its pen, inside the drawn area.
  QRectF boundsOf(const SeriesFeed* feed) const {
    if (pixels_.empty()) return {};
    double left = pixels_.front().x, right = left, top = pixels_.front().y, bottom = top;
    for (const PixelPoint& p : pixels_) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    if (!std::isfinite(left + right + top + bottom)) return boundingRect();
    const double margin = feed->series()->pen().widthF() + 2;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-margin, -margin, margin, margin) &
           boundingRect();
  }

  QRectF bounds(const SeriesFeed* feed) {
    return pixelPoints(feed) ? boundsOf(feed) : QRectF();
  }

  void askRepaint(const QRectF& rect) {
    if (view_)
      view_->curvesChanged(mapRectToScene(rect));
    else
      update(rect);
  }

  // The plot area, grown by up to half a pixel so that lines along its edges
  // still show, as the component clips its lines.
  QRectF clipRect() const {
    const double x1 = area_.left() - std::floor(area_.left()), y1 = area_.top() - std::floor(area_.top());
    const double x2 = (area_.width() + 0.5) - std::floor(area_.width() + 0.5);
    const double y2 = (area_.height() + 0.5) - std::floor(area_.height() + 0.5);
    return area_.adjusted(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
  }

  std::vector<const SeriesFeed*> feeds_;
  std::map<const SeriesFeed*, QRectF> drawn_bounds_;  // where each curve was drawn last
  QRectF area_;
  GraphView* view_ = nullptr;
  bool draws_curves_ = true;
  std::vector<PixelPoint> pixels_;
  QList<QPointF> polyline_;
};

AxisBinding::AxisBinding(QChart* chart, Qt::Alignment side)
    : chart_(chart),
      axis_(new QCategoryAxis(chart)),
      horizontal_(side == Qt::AlignBottom || side == Qt::AlignTop),
      draws_labels_(side == Qt::AlignLeft) {
  styleAxis(axis_);
  chart->addAxis(axis_, side);
}

double AxisBinding::min() const { return axis_->min(); }
double AxisBinding::max() const { return axis_->max(); }

void AxisBinding::setPlotArea(const QRectF& plot_area) {
  plot_area_ = plot_area;
  setLength(horizontal_ ? plot_area.width() : plot_area.height());
  placeDrawnLabels();
}

void AxisBinding::placeDrawnLabels() {
  if (!draws_labels_ || plot_area_.isEmpty()) return;
  const double span = drawn_.max - drawn_.min;
  // The component's label column ends at the plot area with its 4 px padding.
  const double right = plot_area_.left() - 4;
  for (std::size_t i = 0; i < drawn_labels_.size(); ++i) {
    QGraphicsSimpleTextItem* item = drawn_labels_[i];
    if (i >= labels_.size() || !(span > 0)) {
      item->setVisible(false);
      continue;
    }
    const double y = plot_area_.bottom() - (labels_[i].value - drawn_.min) / span * plot_area_.height();
    const QRectF box = item->boundingRect();
    item->setPos(std::round(right - box.width()), std::round(y - box.height() / 2));
    item->setVisible(true);
  }
}

void AxisBinding::apply(const AxisSettings& wanted) {
  if (requested_once_ && wanted == requested_) return;
  const bool first = !requested_once_;
  requested_once_ = true;
  requested_ = wanted;
  const AxisSettings drawable = drawableAxis(wanted);
  if (first || drawable.title != drawn_.title) {
    axis_->setTitleText(QString::fromStdString(drawable.title));
    axis_->setTitleVisible(!drawable.title.empty());
  }
  if (first || drawable.min != drawn_.min || drawable.max != drawn_.max) axis_->setRange(drawable.min, drawable.max);
  drawn_ = drawable;
  relabel();
}

void AxisBinding::setLength(double length_px) {
  if (length_px == length_px_) return;
  length_px_ = length_px;
  relabel();
}

double AxisBinding::labelExtent(const std::vector<AxisLabel>& labels) const {
  const QFontMetricsF metrics(axis_->labelsFont());
  if (!horizontal_) return metrics.height() + 2;
  double widest = 0;
  for (const AxisLabel& label : labels)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(label.text)));
  return widest + 8;
}

void AxisBinding::relabel() {
  if (!requested_once_) return;
  std::vector<AxisLabel> labels = axisLabels(drawn_, drawn_.interval);
  // Before the first layout the length is unknown; the stated interval stands.
  if (length_px_ > 0) {
    const double interval = labelInterval(drawn_, length_px_, labelExtent(labels));
    if (interval != drawn_.interval) labels = axisLabels(drawn_, interval);
  }
  if (labels == labels_) return;
  labels_ = std::move(labels);
  for (const QString& old : axis_->categoriesLabels()) axis_->remove(old);
  axis_->setStartValue(drawn_.min);
  // The first category is empty so that the minimum gets a label too.
  for (const AxisLabel& label : labels_) axis_->append(QString::fromStdString(label.text), label.value);
  if (!draws_labels_) return;
  if (drawn_labels_.empty()) {
    label_brush_ = axis_->labelsBrush();  // the chart theme's
    axis_->setLabelsColor(Qt::transparent);
  }
  while (drawn_labels_.size() < labels_.size()) {
    auto* item = new QGraphicsSimpleTextItem(chart_);
    item->setFont(axis_->labelsFont());
    item->setBrush(label_brush_);
    item->setZValue(10);
    drawn_labels_.push_back(item);
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) drawn_labels_[i]->setText(QString::fromStdString(labels_[i].text));
  placeDrawnLabels();
}

SeriesFeed::SeriesFeed(QChart* chart, CurveLayer* layer, const QString& name, Colour colour, int width,
                       AxisBinding& x_axis, AxisBinding& y_axis)
    : chart_(chart), layer_(layer), series_(new QLineSeries(chart)), x_(x_axis), y_(y_axis) {
  series_->setName(name);
  series_->setPen(QPen(qcolour(colour), width));
  series_->setPointsVisible(false);
  series_->setPointLabelsVisible(false);
  series_->setUseOpenGL(false);
  chart->addSeries(series_);
  series_->attachAxis(x_axis.axis());
  series_->attachAxis(y_axis.axis());
  // The layer draws the curve: the component's line item neither rebuilds
  // on new points nor shows (it still follows range and size changes, which
  // are rare). Only the component's own receivers are connected this early.
  QObject::disconnect(series_, &QXYSeries::pointsReplaced, nullptr, nullptr);
  series_->setOpacity(0);
  layer_->add(this);
  updateLegend();
}

void SeriesFeed::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  series_->setVisible(shown);
  updateLegend();
  layer_->redrawAll();
}

bool SeriesFeed::show(const std::vector<ChartData>& points) {
  if (points == points_) return false;
  const bool had_points = !points_.empty();
  points_ = points;
  if (had_points != !points_.empty()) updateLegend();
  QList<QPointF> list;
  list.reserve(static_cast<qsizetype>(points.size()));
  for (const ChartData& p : points) list.append(QPointF(p.x, p.y));
  series_->replace(list);
  layer_->curveChanged(this);
  return true;
}

void SeriesFeed::updateLegend() {
  const bool listed = shown_ && !points_.empty();
  for (QLegendMarker* marker : chart_->legend()->markers(series_))
    if (marker->isVisible() != listed) marker->setVisible(listed);
}

GraphView::GraphView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  // Any change the scene reports is a change of what the picture shows. (With
  // a receiver here the scene reports every change, old and new places, to
  // every view, which is what the picture needs.)
  connect(scene(), &QGraphicsScene::changed, this, [this] { stale_ = true; });
}

void GraphView::keepPicture(CurveLayer* curves) {
  if (curves_ && curves_ != curves) curves_->setView(nullptr);
  curves_ = curves;
  if (curves_) curves_->setView(this);
  stale_ = true;
  coverViewport();
}

void GraphView::setKeepsPicture(bool keeps) {
  keeps_picture_ = keeps;
  coverViewport();
}

// The picture covers all it repaints: the viewport's fill below it (the
// size of the curves' area on every refresh) would be painted over at once.
void GraphView::coverViewport() { viewport()->setAttribute(Qt::WA_OpaquePaintEvent, curves_ && keeps_picture_); }

void GraphView::curvesChanged(const QRectF& scene_area) {
  viewport()->update(mapFromScene(scene_area).boundingRect().adjusted(-1, -1, 1, 1));
}

void GraphView::drawPicture() {
  const qreal ratio = viewport()->devicePixelRatio();
  picture_ = QPixmap(viewport()->size() * ratio);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(viewport()->palette().color(viewport()->backgroundRole()));
  QPainter painter(&picture_);
  painter.setRenderHints(renderHints());
  curves_->setDrawsCurves(false);
  render(&painter, QRectF(QPointF(0, 0), viewport()->size()), viewport()->rect());
  curves_->setDrawsCurves(true);
  stale_ = false;
  ++pictures_drawn_;
}

void GraphView::paintEvent(QPaintEvent* event) {
  if (!curves_ || !keeps_picture_ || viewport()->size().isEmpty()) {
    QChartView::paintEvent(event);
    return;
  }
  const qreal ratio = viewport()->devicePixelRatio();
  if (stale_ || picture_.size() != viewport()->size() * ratio || picture_.devicePixelRatio() != ratio) drawPicture();
  QPainter painter(viewport());
  for (const QRect& r : event->region())
    painter.drawPixmap(QRectF(r), picture_, QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
  painter.setRenderHints(renderHints());
  painter.setWorldTransform(curves_->sceneTransform() * viewportTransform());
  curves_->paint(&painter, nullptr, nullptr);
}

GraphChart::GraphChart(const QString& name, QWidget* parent)
    : chart_(graphChart()), view_(graphView(chart_, name, parent)), curves_(new CurveLayer(chart_)) {
  QObject::connect(chart_, &QChart::plotAreaChanged, view_, [this](const QRectF& area) {
    curves_->setPlotArea(area);
    for (const auto& axis : axes_) axis->setPlotArea(area);
  });
  view_->keepPicture(curves_);
}

GraphChart::~GraphChart() {
  QObject::disconnect(chart_, nullptr, view_, nullptr);
  view_->keepPicture(nullptr);
}

AxisBinding& GraphChart::addAxis(Qt::Alignment side) {
  axes_.push_back(std::make_unique<AxisBinding>(chart_, side));
  QObject::connect(axes_.back()->axis(), &QValueAxis::rangeChanged, view_, [this] { curves_->redrawAll(); });
  return *axes_.back();
}

SeriesFeed& GraphChart::addSeries(const QString& name, Colour colour, int width, AxisBinding& x, AxisBinding& y) {
  series_.push_back(std::make_unique<SeriesFeed>(chart_, curves_, name, colour, width, x, y));
  return *series_.back();
}

}  // namespace zirn
