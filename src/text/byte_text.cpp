/*
 * Converts between text and wire bytes; only characters up to U+00FF survive the round trip.
 */
#include "text/byte_text.h"

namespace zirn {

std::string wireBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  // Works per UTF-16 unit, so a character above U+FFFF, stored as a surrogate pair, gives two
  // bytes.
  for (char16_t c : text) bytes.push_back(static_cast<char>(c & 0xFF));
  return bytes;
}

std::string wireBytes(const QString& text) {
  return wireBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                      static_cast<std::size_t>(text.size())));
}

QString latin1Text(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace zirn
