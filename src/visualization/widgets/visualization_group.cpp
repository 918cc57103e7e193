/*
 * Three toggle buttons stand under a caption, and their icons and tooltips mirror the shared view
 * state. A click runs a toggle function on that state and then refresh(), which copies changed
 * colours and tooltips to the buttons. A 50 ms timer calls the same refresh(), so changes made
 * elsewhere in the program show up too. The last shown values are kept, so an unchanged state
 * costs a few comparisons and no icon is rebuilt.
 */
#include "visualization/widgets/visualization_group.h"

#include "look/icons.h"
#include "look/theme.h"
#include "state/app_state.h"
#include "visualization/view_toggles.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zirn {

namespace {
// The hover colour comes as ready style sheet text, which lets a caller pass a translucent rgba()
// value as well as a plain colour.
QToolButton* groupButton(const char* name, QSize size, const QString& hover, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setFixedSize(size);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QString("QToolButton { background: %1; border: none; border-radius: 6px; padding: 0px; }"
                                "QToolButton:hover { background: %2; }")
                            .arg(cssColour(ZIRN_color), hover));
  return button;
}

// The three-axes picture, 40 px wide, in one colour: its shape, the colour's
// pixels. Its 80 px source serves screens of two device pixels a pixel.
QIcon attitudePicture(Colour colour) {
  // Being static, the picture is loaded and converted once, at the first call; later colour
  // changes tint copies of it.
  static const QImage picture =
      QImage(":/images/icons8-xyz-80.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QIcon icon;
  // Ratio 1 gives a picture 40 pixels wide and ratio 2 one of 80, and the icon picks the one that
  // fits the screen.
  for (const int ratio : {1, 2}) {
    QImage tinted = picture.scaledToWidth(40 * ratio, Qt::SmoothTransformation);
    QPainter painter(&tinted);
    // SourceIn keeps the picture's alpha and takes the colour from the fill, so transparent areas
    // stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), qcolour(colour));
    painter.end();
    // This makes the 80 pixel picture count as 40 wide; without it, it would pass for a larger
    // icon at ratio 1.
    tinted.setDevicePixelRatio(ratio);
    icon.addPixmap(QPixmap::fromImage(tinted));
  }
  return icon;
}

void setTooltip(QToolButton* button, const std::string& tooltip) {
  button->setToolTip(QString::fromStdString(tooltip));
}
}  // namespace

VisualizationGroup::VisualizationGroup(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("graphs_and_3d_view_show_hide_container");
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(56);
  setStyleSheet(QString("#graphs_and_3d_view_show_hide_container { background: %1; border-left: 1px solid %2; }")
                    .arg(cssColour(ZIRN_color), cssColour(colours::grey)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(3, 2, 2, 2);  // the left edge line takes one pixel
  column->setSpacing(2);
  auto* caption = new QLabel("Visualization", this);
  QFont font = caption->font();
  font.setPixelSize(12);
  caption->setFont(font);
  caption->setStyleSheet("color: white;");
  column->addWidget(caption);

  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  const QString hover = cssColour(ZIRN_color_6);
  QColor faint = qcolour(ZIRN_color_6);
  faint.setAlphaF(0.3f);
  three_d_ = groupButton("three_D_view_button", QSize(35, 35), hover, this);
  three_d_->setIconSize(QSize(25, 25));
  attitude_ = groupButton("show_attitude_graph_button", QSize(40, 35), hover, this);
  attitude_->setIconSize(QSize(40, 40));
  inertial_ = groupButton("show_inertial_graph_button", QSize(35, 35),
                          QString("rgba(%1, %2, %3, 0.3)").arg(faint.red()).arg(faint.green()).arg(faint.blue()), this);
  inertial_->setIconSize(QSize(30, 30));
  inertial_->setToolTip("Show Inertial Graph");
  row->addWidget(three_d_);
  row->addWidget(attitude_);
  row->addWidget(inertial_);
  row->addStretch(1);
  column->addLayout(row);

  // Turns a plain toggle function into a click handler. Its refresh() shows the result at once
  // instead of at the next timer tick.
  const auto press = [this](void (*action)(ViewState&)) {
    return [this, action] {
      action(state_.view);
      refresh();
    };
  };
  connect(three_d_, &QToolButton::clicked, this, press(toggleThreeDView));
  connect(attitude_, &QToolButton::clicked, this, press(toggleAttitudeGraph));
  connect(inertial_, &QToolButton::clicked, this, press(toggleInertialGraph));

  // The connect sequence changes colours and tooltips too.
  auto* timer = new QTimer(this);
  timer->setInterval(50);
  connect(timer, &QTimer::timeout, this, &VisualizationGroup::refresh);
  // The first refresh comes before the timer starts, so the buttons have their icons before the
  // first tick.
  refresh();
  timer->start();
}

void VisualizationGroup::refresh() {
  // The remembered values start as colour 0 and an empty tooltip, so the first call sets whatever
  // differs from those. Colour and tooltip are compared separately, and a new tooltip alone does
  // not redraw the icon.
  if (state_.view.threeD_view_icon_color != three_d_shown_.colour) {
    three_d_shown_.colour = state_.view.threeD_view_icon_color;
    three_d_->setIcon(materialIcon(icon::view_in_ar, qcolour(three_d_shown_.colour), 25));
  }
  if (state_.view.three_d_view_tooltip != three_d_shown_.tooltip) {
    three_d_shown_.tooltip = state_.view.three_d_view_tooltip;
    setTooltip(three_d_, three_d_shown_.tooltip);
  }
  if (state_.view.show_attitude_graph_icon_color != attitude_shown_.colour) {
    attitude_shown_.colour = state_.view.show_attitude_graph_icon_color;
    attitude_->setIcon(attitudePicture(attitude_shown_.colour));
  }
  if (state_.view.attitude_graph_tooltip != attitude_shown_.tooltip) {
    attitude_shown_.tooltip = state_.view.attitude_graph_tooltip;
    setTooltip(attitude_, attitude_shown_.tooltip);
  }
  // Only the colour is followed here, since this button's tooltip is set once in the constructor.
  if (state_.view.show_inertial_graph_icon_color != inertial_colour_) {
    inertial_colour_ = state_.view.show_inertial_graph_icon_color;
    inertial_->setIcon(materialIcon(icon::legend_toggle, qcolour(inertial_colour_), 30));
  }
}

}  // namespace zirn
