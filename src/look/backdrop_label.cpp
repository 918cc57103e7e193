#include "look/backdrop_label.h"

#include "look/pair_kerning.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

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
  {
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
      const std::optional<QColor> colour = backdrop();
      painter.fillRect(event->rect(), colour.value_or(palette().color(QPalette::Window)));
    }
    if (drawFromPairs(painter)) return;
  }
  paintText(event);
}

std::optional<double> BackdropLabel::pairWidth() {
  if (!kerning_ || kerning_->font() != font()) kerning_ = PairKerning::forFont(font());
  return kerning_->width(text());
}

// Only where the label's own drawing is one line of the text itself, in the
// window text colour, set in contentsRect() at the left and centred from top
// to bottom as Qt's text layout sets a line. (A label with text shows no
// picture: setting either clears the other.)
bool BackdropLabel::drawFromPairs(QPainter& painter) {
  const QString& shown = text();
  const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
  if (!plain || shown.isEmpty() || shown.contains(QLatin1Char('&')) || !isEnabled() || wordWrap() || margin() != 0 ||
      indent() > 0 || (indent() < 0 && frameWidth() != 0))
    return false;
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (!(align & Qt::AlignLeft) || (align & Qt::AlignVertical_Mask) != Qt::AlignVCenter) return false;
  const QRect r = contentsRect();
  const std::optional<double> width = pairWidth();
  const double top = (r.height() - kerning_->lineHeight()) / 2;
  if (!width || *width > r.width() || top < 0) return false;
  painter.setPen(palette().color(foregroundRole()));
  return kerning_->draw(painter, shown, QPointF(r.left(), r.top() + top + kerning_->lineAscent()));
}

}  // namespace zirn
