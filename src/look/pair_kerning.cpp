/*
 * Measures and draws lines from tables: glyphs and advances of single characters are filled by the
 * constructor, pair steps on demand by shapedStep(). width() and draw() walk a line pair by pair
 * and give up at the first pair without a step, so a caller needs another way to lay out such
 * text. The const methods write to mutable members without a lock, so an instance must not be used
 * from two threads at once.
 */
#include "look/pair_kerning.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <deque>
#include <limits>

namespace zirn {

namespace {

// The glyphs the shaper makes of `text` alone, when they are one run of one glyph per character.
std::optional<QGlyphRun> shapedAlone(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1 || runs.front().glyphIndexes().size() != text.size()) return std::nullopt;
  return runs.front();
}

}  // namespace

PairKerning::PairKerning(const QFont& font)
    : font_(font), steps_(kPlain * kPlain, std::numeric_limits<double>::quiet_NaN()) {
  QTextLayout layout(QStringLiteral("0"), font_);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  line_ascent_ = line.ascent();
  line_height_ = line.ascent() + line.descent();
  const QFontMetricsF metrics(font_);
  for (char16_t c = 0x20; c < 0x7f; ++c) {
    advance_[c] = metrics.horizontalAdvance(QChar(c));
    const std::optional<QGlyphRun> alone = shapedAlone(QString(QChar(c)), font_);
    // A character not shaped to a single glyph keeps single_ false, so placed() refuses it, though
    // its advance is already stored.
    if (!alone) continue;
    // Characters in another font than the first have no steps.
    if (!raw_font_.isValid()) raw_font_ = alone->rawFont();
    single_[c] = alone->rawFont() == raw_font_;
    glyph_[c] = alone->glyphIndexes().front();
  }
}

std::shared_ptr<const PairKerning> PairKerning::forFont(const QFont& font) {
  static std::deque<std::shared_ptr<const PairKerning>> kept;
  for (const auto& known : kept)
    if (known->font_ == font) return known;
  // The entry added first goes, however recently it was asked for; holders of its shared_ptr keep
  // it alive.
  if (kept.size() == 4) kept.pop_front();
  return kept.emplace_back(std::make_shared<const PairKerning>(font));
}

std::optional<double> PairKerning::shapedStep(unsigned first, unsigned second) const {
  // Rows are first characters: 'A' (0x41) then 'V' (0x56) gives 33 * 95 + 54 = 3189.
  double& step = steps_[first * kPlain + second];
  if (std::isnan(step)) {
    // Marked as having no step before shaping, so a pair that fails below is not shaped again on
    // later calls.
    step = -std::numeric_limits<double>::infinity();
    const QChar c(char16_t(first + 0x20)), next(char16_t(second + 0x20));
    const std::optional<QGlyphRun> pair = shapedAlone(QString(c) + next, font_);
    // The pair must keep the glyphs its characters have alone, since draw() takes them from
    // glyph_. The first must sit at x 0 and both at one height, because only a horizontal step is
    // stored.
    if (pair && placed(c) && placed(next) && pair->rawFont() == raw_font_ &&
        pair->glyphIndexes()[0] == glyph_[c.unicode()] && pair->glyphIndexes()[1] == glyph_[next.unicode()] &&
        pair->positions()[0].x() == 0 && pair->positions()[1].y() == pair->positions()[0].y())
      step = pair->positions()[1].x();
  }
  if (std::isinf(step)) return std::nullopt;
  return step;
}

std::optional<double> PairKerning::width(QStringView line) const {
  double width = 0;
  const qsizetype size = line.size();
  // Lines of the console run to thousands of characters.
  for (qsizetype i = 0; i + 1 < size; ++i) {
    const std::optional<double> next = step(line[i], line[i + 1]);
    if (!next) return std::nullopt;
    width += *next;
  }
  // The last character has no follower, so its own advance ends the line: "AV" is step(A, V) plus
  // the advance of V. A single character skips the loop and is checked only here; an empty line is
  // 0 wide.
  if (size > 0) {
    if (!placed(line.back())) return std::nullopt;
    width += advance_[line.back().unicode()];
  }
  return width;
}

bool PairKerning::draw(QPainter& painter, QStringView line, QPointF origin) const {
  const qsizetype count = line.size();
  if (count == 0) return true;
  glyphs_.resize(count);
  places_.resize(count);
  for (qsizetype i = 0; i < count; ++i) {
    if (!placed(line[i])) return false;
    glyphs_[i] = glyph_[line[i].unicode()];
    places_[i] = origin;
    if (i + 1 < count) {
      const std::optional<double> next = step(line[i], line[i + 1]);
      if (!next) return false;
      origin.rx() += *next;
    }
  }
  QGlyphRun run;
  run.setRawFont(raw_font_);
  run.setGlyphIndexes(glyphs_);
  run.setPositions(places_);
  // The positions already include the origin, so the run itself is drawn at (0, 0).
  painter.drawGlyphRun(QPointF(), run);
  return true;
}

}  // namespace zirn
