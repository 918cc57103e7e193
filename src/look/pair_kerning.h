#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace zirn {

// Places printable ASCII text as Qt's shaper does, kerning included, without
// running the shaper on the text: each pair of neighbouring characters is
// shaped once, and gives the step from the first to the second. Pairs the
// font draws otherwise than as two glyphs side by side (a ligature, another
// font) have no step, and text holding one is left to the shaper.
//
// Text that changes on every refresh (the console's rows, live values) is
// then measured and drawn without the shaper's cost per character.
class PairKerning {
 public:
  explicit PairKerning(const QFont& font);

  // One shared for `font`, kept while the last few fonts asked for. UI thread only.
  static std::shared_ptr<const PairKerning> forFont(const QFont& font);

  const QFont& font() const { return font_; }

  static bool plain(QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }
  // `c` is plain and one glyph of the font's first face.
  bool placed(QChar c) const { return plain(c) && single_[c.unicode()]; }
  // The advance of `c` alone; `c` is plain.
  double advance(QChar c) const { return advance_[c.unicode()]; }
  // How far the shaper sets `next` from `c` when they stand side by side;
  // nullopt where it does not place them as two plain glyphs.
  std::optional<double> step(QChar c, QChar next) const {
    const unsigned first = c.unicode() - 0x20u, second = next.unicode() - 0x20u;
    if (first >= kPlain || second >= kPlain) return std::nullopt;
    const double known = steps_[first * kPlain + second];
    return std::isfinite(known) ? std::optional<double>(known) : shapedStep(first, second);
  }
  // The width the shaper gives one line of text; nullopt for text it does
  // not place from pairs.
  std::optional<double> width(QStringView line) const;
  // Draws one line of text with its first glyph's baseline origin at
  // `origin`, as the shaper places it; false, drawing nothing, for text it
  // does not place from pairs.
  bool draw(QPainter& painter, QStringView line, QPointF origin) const;

  // Of a line of text drawn in this font: how far the baseline lies below
  // its top, and its height, as Qt's text layout gives them.
  double lineAscent() const { return line_ascent_; }
  double lineHeight() const { return line_height_; }

 private:
  static constexpr unsigned kPlain = 0x7f - 0x20;

  // The step of a pair not met before, or of one without a step.
  std::optional<double> shapedStep(unsigned first, unsigned second) const;

  QFont font_;
  QRawFont raw_font_;
  std::array<double, 0x80> advance_{};
  std::array<quint32, 0x80> glyph_{};
  std::array<bool, 0x80> single_{};  // one glyph in raw_font_
  // By pair of plain characters: NaN until shaped, -infinity for no step.
  mutable std::vector<double> steps_;
  double line_ascent_ = 0;
  double line_height_ = 0;
  // Of the line being drawn.
  mutable QList<quint32> glyphs_;
  mutable QList<QPointF> places_;
};

}  // namespace zirn
