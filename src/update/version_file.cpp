/*
 * Reads a version file's text and decides whether it names a newer version than the installed one.
 * readVersionFile cuts the text into lines, keeps the second as the installer's URL and has
 * compareVersions judge the first. applyVersionFileReading then merges the result into the state
 * that lasts between checks.
 */
#include "update/version_file.h"

#include <charconv>
#include <vector>

namespace zirn {

namespace {

// Holds the carriage return, so a version line from a CRLF file still parses.
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// Never returns an empty list, and a trailing separator gives an empty last part: "1.2." becomes
// "1", "2" and "".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// An optional sign and decimal digits, white space around them ignored.
std::optional<long long> parseVersionPart(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  // from_chars accepts a minus sign but no plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits must fill the whole text, so "3-beta" fails, as does a number too large for long long.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

VersionVerdict compareVersions(std::string_view remote, std::string_view installed) {
  const auto remote_parts = split(remote, '.');
  const auto installed_parts = split(installed, '.');
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= remote_parts.size()) return VersionVerdict::Failure;
    const auto r = parseVersionPart(remote_parts[i]);
    // A part missing from the installed version counts as 0, one missing from the remote version
    // is a failure. Remote "2.0.1" is newer than "2.0"; remote "2.0" against "2.0.0" fails at the
    // third part, but "2" against "1.9" is settled at the first.
    const auto l = i < installed_parts.size() ? parseVersionPart(installed_parts[i]) : 0LL;
    if (!r || !l) return VersionVerdict::Failure;
    if (*r > *l) return VersionVerdict::Newer;
    if (*r < *l) return VersionVerdict::NotNewer;
  }
  return VersionVerdict::NotNewer;
}

VersionFileReading readVersionFile(std::string_view content, std::string_view installed) {
  VersionFileReading reading;
  if (content.size() > kMaxVersionFileBytes) return reading;
  // A text editor may save the file with a UTF-8 byte order mark; it is no
  // part of the version.
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  const auto lines = split(content, '\n');
  if (lines.size() < 2) return reading;
  reading.setupUrl = std::string(lines[1]);
  reading.verdict = compareVersions(lines[0], installed);
  return reading;
}

void applyVersionFileReading(UpdateState& state, const VersionFileReading& reading) {
  if (reading.setupUrl) state.setupUrl = *reading.setupUrl;
  // NotNewer clears an update found earlier; Failure leaves it.
  if (reading.verdict != VersionVerdict::Failure) state.updateAvailable = reading.verdict == VersionVerdict::Newer;
}

}  // namespace zirn
