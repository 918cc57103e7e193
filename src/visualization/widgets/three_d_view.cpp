/*
 * Shows a cube turned to the sensor's roll, pitch and yaw, with text lines for the angles and the
 * output settings below it. refresh() takes a snapshot of AppState, compares it with the last one
 * shown, updates the labels and rebuilds the scene only when needed; the canvas then paints that
 * scene. A 50 ms timer drives refresh() while the view is visible, unless tickFromOwner() has
 * handed the ticking to the owner.
 */
#include "visualization/widgets/three_d_view.h"

#include "look/backdrop_label.h"
#include "look/steady_label.h"
#include "look/theme.h"
#include "state/app_state.h"
#include "text/byte_text.h"
#include "text/number_text.h"
#include "visualization/widgets/cube_renderer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace zirn {

namespace {

constexpr int kCanvasPixels = static_cast<int>(kCanvasSize);

// The renderer's canvas on the view's background; draws the view's scene.
class CubeCanvas : public QWidget {
 public:
  // Keeps a reference, not a copy: a scene assigned in the view appears at the canvas's next
  // update(), and the view's scene must exist as long as the canvas paints.
  CubeCanvas(const Scene& scene, QWidget* parent) : QWidget(parent), scene_(scene) {
    setObjectName("three_d_view_canvas");
    setFixedSize(kCanvasPixels, kCanvasPixels);
    // Qt no longer clears the background before a paint, so paintEvent() has to cover every pixel,
    // which its fillRect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), qcolour(ZIRN_color));
    paintScene(painter, scene_, sharedFacePictures());
  }

 private:
  const Scene& scene_;
};

// Label must derive from QLabel and be constructible from a text and a parent; the angle cells
// pass BackdropLabel.
template <typename Label = QLabel>
QLabel* textLine(const QString& text, int pixel_size, const char* object_name, QWidget* parent) {
  auto* label = new Label(text, parent);
  label->setObjectName(object_name);
  QFont font = label->font();
  font.setPixelSize(pixel_size);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, qcolour(ZIRN_color));
  label->setPalette(palette);
  return label;
}

// A cell of the angle row: 80 px wide, or as wide as its longest text (a
// negative angle with four decimals, as the stream gives it) with a gap.
QLabel* angleCell(const char* object_name, const QString& prefix, QWidget* parent) {
  // Their texts change with every turn of the sensor.
  auto* label = textLine<BackdropLabel>(QString(), 12, object_name, parent);
  // Measured with the 12 px font that textLine() has already set. If the text took 90 px the cell
  // would be 98 px wide; at 60 px the minimum of 80 wins. The fixed width keeps the neighbours
  // still as digits come and go.
  const int longest = label->fontMetrics().horizontalAdvance(prefix + "-179.9999");
  label->setFixedWidth(std::max(80, longest + 8));
  return label;
}

// Compares after the conversion, so an equal text causes no new layout or repaint.
void setTextIfChanged(QLabel* label, const std::string& text) {
  const QString next = latin1Text(text);
  if (label->text() != next) label->setText(next);
}

}  // namespace

ThreeDView::ThreeDView(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("three_dimention_view");
  setMaximumHeight(900);
  // The width stays at the size hint, while the height may shrink or grow up to the maximum.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 0, 10, 10);
  column->setSpacing(0);
  column->addWidget(textLine("3D View", 24, "three_d_view_title", this));
  column->addSpacing(10);
  canvas_ = new CubeCanvas(scene_, this);
  column->addWidget(canvas_, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  column->addWidget(textLine("Sensor Information", 16, "sensor_information_title", this));

  auto* lines = new QVBoxLayout();
  lines->setContentsMargins(10, 0, 0, 0);
  lines->setSpacing(3);
  auto* angles = new QHBoxLayout();
  angles->setSpacing(0);
  roll_ = angleCell("three_d_view_roll", "Roll: ", this);
  pitch_ = angleCell("three_d_view_pitch", "Pitch: ", this);
  yaw_ = angleCell("three_d_view_yaw", "Yaw: ", this);
  angles->addWidget(roll_, 0, Qt::AlignTop);
  angles->addWidget(pitch_, 0, Qt::AlignTop);
  angles->addWidget(yaw_, 0, Qt::AlignTop);
  angles->addStretch(1);
  lines->addLayout(angles);
  odr_ = textLine(QString(), 12, "three_d_view_output_data_rate", this);
  output_types_ = textLine(QString(), 12, "three_d_view_output_data_type", this);
  speed_type_ = textLine(QString(), 12, "three_d_view_output_speed_type", this);
  mag_usage_ = textLine(QString(), 12, "three_d_view_magnetometer_usage", this);
  for (QLabel* line : {odr_, output_types_, speed_type_, mag_usage_}) lines->addWidget(line);
  lines->addWidget(textLine("North Referance: Magnetic North", 12, "three_d_view_north_reference", this));
  column->addLayout(lines);
  column->addStretch(1);

  // Only the interval is set here; showEvent() starts the timer, so a view never shown does not
  // tick.
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, &ThreeDView::refresh);
  refresh();
}

// Asks for the full maximum height, so the limit set in the constructor is the only number to
// change.
QSize ThreeDView::sizeHint() const { return {QWidget::sizeHint().width(), maximumHeight()}; }

void ThreeDView::refresh() {
  // The values are listed in the order of the fields of Shown. On the first call shown_ is empty
  // and equals no snapshot, so everything gets filled in.
  Shown now{state_.samples.roll,           state_.samples.pitch,           state_.samples.yaw,
            state_.settings.odr_label,      state_.settings.output_types_label, state_.settings.speed_type_label,
            state_.settings.mag_usage_label};
  // Until the pictures are read every tick tries again, changed or not.
  if (shown_ == now && scene_.pictures_decoded) return;

  setSteadyText(roll_, QString::fromStdString("Roll: " + numberText(now.roll)));
  setSteadyText(pitch_, QString::fromStdString("Pitch: " + numberText(now.pitch)));
  setSteadyText(yaw_, QString::fromStdString("Yaw: " + numberText(now.yaw)));
  setTextIfChanged(odr_, "Output Data Rate: " + now.odr);
  setTextIfChanged(output_types_, "Output Data Type: " + now.output_types);
  setTextIfChanged(speed_type_, "Output Speed Type: " + now.speed_type);
  setTextIfChanged(mag_usage_, "Magnetometer Usage: " + now.mag_usage);

  // The cube is built and drawn again only once it turned visibly (or the
  // rest of the panel changed): a sensor at rest still jitters by
  // hundredths of a degree from sample to sample.
  const Attitude attitude{now.roll, now.pitch, now.yaw};
  // The angles are left out on purpose: they alone must pass the threshold below before the cube
  // is redrawn, though their texts follow each change.
  const bool settings_changed = !shown_ || shown_->odr != now.odr || shown_->output_types != now.output_types ||
                                shown_->speed_type != now.speed_type || shown_->mag_usage != now.mag_usage;
  // Compares with the attitude last drawn, not with the last sample. A slow drift of 0.01 degrees
  // a tick therefore adds up until it passes the threshold, instead of being ignored for good.
  if (settings_changed || !scene_.pictures_decoded || attitudeTurned(drawn_, attitude, kCubeRedrawDegrees)) {
    const FacePictures* pictures = sharedFacePictures();
    // Assigned in place, so the canvas's reference stays good. The flag records whether the
    // pictures were there, and while it is false the early return above is not taken.
    scene_ = Scene{{sensorCube(now.roll, now.pitch, now.yaw)}, pictures != nullptr};
    drawn_ = attitude;
    canvas_->update();
  }
  // Last use of the snapshot, since the move empties its strings. It is stored even when the cube
  // was not redrawn.
  shown_ = std::move(now);
}

void ThreeDView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(qcolour(ZIRN_color));
  // The line runs down the last pixel column, inside the layout's 10 px right margin, where no
  // child covers it.
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void ThreeDView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The state may have moved on while the timer stood still, so the view catches up at once rather
  // than at the first tick.
  refresh();
  if (own_timer_) timer_.start();
}

// From here on the owner has to call refresh() itself. Clearing the flag as well as stopping the
// timer keeps a later showEvent() from starting it again.
void ThreeDView::tickFromOwner() {
  own_timer_ = false;
  timer_.stop();
}

void ThreeDView::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace zirn
