#pragma once
// Icons are glyphs of the Material Design icon font, drawn by code point
// (names and code points: /usr/share/fonts-material-design-icons-iconfont/css/).

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace zirn {

namespace icon {
inline constexpr char16_t play_circle = 0xe1c4;
inline constexpr char16_t stop_circle = 0xef71;
inline constexpr char16_t manage_search = 0xf02f;
inline constexpr char16_t view_in_ar = 0xe9fe;
inline constexpr char16_t legend_toggle = 0xf11b;
inline constexpr char16_t play_circle_filled = 0xe038;
inline constexpr char16_t pause_circle_filled = 0xe035;
inline constexpr char16_t update = 0xe923;
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t info = 0xe88e;
}  // namespace icon

// False when the font could not be loaded; icons then come out blank.
bool materialFontAvailable();
QPixmap materialPixmap(char16_t code_point, const QColor& colour, int size);
QIcon materialIcon(char16_t code_point, const QColor& colour, int size);

}  // namespace zirn
