#pragma once

#include <QFont>
#include <QRawFont>
#include <QStringView>

#include <array>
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
  const QRawFont& rawFont() const { return raw_font_; }

  static bool plain(QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }
  // The advance of `c` alone; `c` is plain.
  double advance(QChar c) const { return advance_[c.unicode()]; }
  // The glyph of `c` in rawFont(); `c` is plain.
  quint32 glyph(QChar c) const { return glyph_[c.unicode()]; }
  // How far the shaper sets `next` from `c` when they stand side by side;
  // nullopt where it does not place them as two plain glyphs.
  std::optional<double> step(QChar c, QChar next) const;
  // The width the shaper gives one line of text; nullopt for text it does
  // not place from pairs.
  std::optional<double> width(QStringView line) const;

 private:
  static constexpr std::size_t kPlain = 0x7f - 0x20;

  QFont font_;
  QRawFont raw_font_;
  std::array<double, 0x80> advance_{};
  std::array<quint32, 0x80> glyph_{};
  std::array<bool, 0x80> single_{};  // one glyph in rawFont()
  // By pair of plain characters: NaN until shaped, -infinity for no step.
  mutable std::vector<double> steps_;
};

}  // namespace zirn
