/*
 * Shared colours as packed constants with alpha in the top byte: 0xFF4CAF50 is opaque, with red
 * 0x4C, green 0xAF and blue 0x50.
 */
#pragma once

#include <cstdint>

namespace zirn {

using Colour = std::uint32_t;  // 0xAARRGGBB

namespace colours {
inline constexpr Colour green = 0xFF4CAF50;
inline constexpr Colour red = 0xFFF44336;
inline constexpr Colour white = 0xFFFFFFFF;
inline constexpr Colour black = 0xFF000000;
inline constexpr Colour grey = 0xFF9E9E9E;
inline constexpr Colour grey400 = 0xFFBDBDBD;
inline constexpr Colour lightGreen = 0xFF81C784;
inline constexpr Colour lightRed = 0xFFE57373;
}  // namespace colours

// LoggingGroup uses this for both its own background and its buttons', so a change here keeps them
// matched.
inline constexpr Colour ZIRN_color = 0xFF3F4349;
inline constexpr Colour ZIRN_color_2 = 0xFF3F4349;
inline constexpr Colour ZIRN_color_4 = 0xFFFFFFC0;
inline constexpr Colour ZIRN_color_6 = 0xFF636A73;
inline constexpr Colour ZIRN_icon_color = colours::white;

}  // namespace zirn
