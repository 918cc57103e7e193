#pragma once

#include <QColor>
#include <QLabel>

#include <memory>
#include <optional>

namespace zirn {

class PairKerning;

// The one colour the widgets below `widget` show there: the fill of the
// nearest one that fills its background (or of the window). None when one
// of them is drawn by a style sheet or the fill is not one flat colour.
std::optional<QColor> flatBackdrop(const QWidget* widget);

// A label over a flat colour that paints the colour below its text itself:
// new text then repaints the label alone rather than every widget below it
// too (a style-sheet panel costs far more to draw than a value's text).
//
// Its text changes on every refresh; a plain line that fits, at the left and
// centred from top to bottom, is drawn from its characters' pairs, placed
// as the label's own drawing places it, without running the shaper.
class BackdropLabel : public QLabel {
 public:
  // Without `backdrop`, the label takes the flat fill below it when shown,
  // and is drawn as a plain label when there is none.
  explicit BackdropLabel(const QString& text, QWidget* parent = nullptr, std::optional<QColor> backdrop = std::nullopt);

  std::optional<QColor> backdrop() const { return backdrop_ ? backdrop_ : flatBackdrop(this); }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The text, over the backdrop already painted, where the pairs do not draw it.
  virtual void paintText(QPaintEvent* event) { QLabel::paintEvent(event); }
  // The width of the text's one line, where the pairs place it; none otherwise.
  std::optional<double> pairWidth();

 private:
  bool drawFromPairs(QPainter& painter);

  std::optional<QColor> backdrop_;
  std::shared_ptr<const PairKerning> kerning_;
};

}  // namespace zirn
