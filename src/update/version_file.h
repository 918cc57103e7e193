#pragma once
// Reading the update server's version file: line 1 names the newest version,
// line 2 the URL of its installer. Pure; no files, no network.

#include <optional>
#include <string>
#include <string_view>

namespace zirn {

// A bigger file is not a version file; the download stops there too.
inline constexpr std::size_t kMaxVersionFileBytes = 64 * 1024;

enum class VersionVerdict { Newer, NotNewer, Failure };

struct VersionFileReading {
  VersionVerdict verdict = VersionVerdict::Failure;
  // Line 2, unchanged, whenever the file had one (also when line 1 failed).
  std::optional<std::string> setupUrl;
};

// Whether `remote` (dot-separated integers) is newer than `installed`,
// comparing at most three parts and reading only the parts it needs.
VersionVerdict compareVersions(std::string_view remote, std::string_view installed);

// Lines split at "\n" only; fewer than two lines, or more than
// kMaxVersionFileBytes, is a failure.
VersionFileReading readVersionFile(std::string_view content, std::string_view installed);

// What the last checks found, for the alert and the button.
struct UpdateState {
  bool updateAvailable = false;
  std::string setupUrl;
  bool alertIgnored = false;
};

// A failure keeps the earlier verdict; a line 2 read is kept even then.
void applyVersionFileReading(UpdateState& state, const VersionFileReading& reading);

}  // namespace zirn
