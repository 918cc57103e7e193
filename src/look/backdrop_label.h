#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

namespace zirn {

// The one colour the widgets below `widget` show there: the fill of the
// nearest one that fills its background (or of the window). None when one
// of them is drawn by a style sheet or the fill is not one flat colour.
std::optional<QColor> flatBackdrop(const QWidget* widget);

// A label over a flat colour that paints the colour below its text itself:
// new text then repaints the label alone rather than every widget below it
// too (a style-sheet panel costs far more to draw than a value's text).
class BackdropLabel : public QLabel {
 public:
  // Without `backdrop`, the label takes the flat fill below it when shown,
  // and is drawn as a plain label when there is none.
  explicit BackdropLabel(const QString& text, QWidget* parent = nullptr, std::optional<QColor> backdrop = std::nullopt);

  std::optional<QColor> backdrop() const { return backdrop_ ? backdrop_ : flatBackdrop(this); }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The text, over the backdrop already painted.
  virtual void paintText(QPaintEvent* event) { QLabel::paintEvent(event); }

 private:
  std::optional<QColor> backdrop_;
};

}  // namespace zirn
