#pragma once
// Text on the wire is one byte per character: commands are converted with
// wireBytes, received bytes are read as ISO 8859-1.

#include <QString>

#include <string>
#include <string_view>

namespace zirn {

// One byte per character, the low 8 bits of its code (U+0141 becomes 0x41).
std::string wireBytes(std::u16string_view text);
std::string wireBytes(const QString& text);

// Each byte becomes the character with that code.
QString latin1Text(std::string_view bytes);

}  // namespace zirn
