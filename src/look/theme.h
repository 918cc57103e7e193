/*
 * Converts a Colour, alpha in its top byte, for painting and style sheets.
 */
#pragma once

#include "look/colours.h"

#include <QColor>
#include <QString>

namespace zirn {

inline QColor qcolour(Colour c) { return QColor::fromRgba(c); }
inline QString cssColour(Colour c) { return qcolour(c).name(QColor::HexArgb); }

}  // namespace zirn
