#include "look/backdrop_label.h"

#include <QPaintEvent>
#include <QPainter>

namespace zirn {

std::optional<QColor> flatBackdrop(const QWidget* widget) {
  for (const QWidget* below = widget->parentWidget(); below; below = below->parentWidget()) {
    if (below->testAttribute(Qt::WA_StyledBackground)) return std::nullopt;
    if (!below->autoFillBackground() && !below->isWindow()) continue;
    // A window that does not fill its background itself is filled with its Window brush.
    const QBrush fill = below->palette().brush(below->autoFillBackground() ? below->backgroundRole() : QPalette::Window);
    if (fill.style() != Qt::SolidPattern || !fill.isOpaque()) return std::nullopt;
    return fill.color();
  }
  return std::nullopt;
}

BackdropLabel::BackdropLabel(const QString& text, QWidget* parent, std::optional<QColor> backdrop)
    : QLabel(text, parent), backdrop_(backdrop) {
  setAttribute(Qt::WA_OpaquePaintEvent, backdrop_.has_value());
}

void BackdropLabel::showEvent(QShowEvent* event) {
  if (!backdrop_) setAttribute(Qt::WA_OpaquePaintEvent, flatBackdrop(this).has_value());
  QLabel::showEvent(event);
}

void BackdropLabel::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_OpaquePaintEvent)) {
    const std::optional<QColor> colour = backdrop();
    QPainter(this).fillRect(event->rect(), colour.value_or(palette().color(QPalette::Window)));
  }
  paintText(event);
}

}  // namespace zirn
