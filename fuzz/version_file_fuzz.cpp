// The update server's version file. Any content: line 2 is kept exactly as
// it stands, and a verdict needs two lines. A well-formed file: the verdict
// is the order of the three numbers against the installed version.
#include "fuzz_check.h"
#include "update/version_file.h"

#include <string>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    auto part = [&input] { return input.ConsumeIntegralInRange<long long>(0, 1'000'000'000'000LL); };
    const long long major = part(), minor = part(), patch = part();
    const std::string url = input.ConsumeRandomLengthString(300);
    const std::string file = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "\n" +
                             std::string(url.substr(0, url.find('\n'))) + "\n";
    const zirn::VersionFileReading reading = zirn::readVersionFile(file, "1.0.0");
    FUZZ_CHECK(reading.setupUrl == url.substr(0, url.find('\n')));
    const bool newer = std::tuple(major, minor, patch) > std::tuple(1LL, 0LL, 0LL);
    FUZZ_CHECK(reading.verdict == (newer ? zirn::VersionVerdict::Newer : zirn::VersionVerdict::NotNewer));
    return 0;
  }
  const std::string installed = input.ConsumeRandomLengthString(20);
  const std::string content = input.ConsumeRemainingBytesAsString();
  const zirn::VersionFileReading reading = zirn::readVersionFile(content, installed);
  const std::size_t first_end = content.find('\n');
  if (first_end == std::string::npos || content.size() > zirn::kMaxVersionFileBytes) {
    FUZZ_CHECK(reading.verdict == zirn::VersionVerdict::Failure);
    FUZZ_CHECK(!reading.setupUrl);
  } else {
    const std::size_t second_end = content.find('\n', first_end + 1);
    FUZZ_CHECK(reading.setupUrl == content.substr(first_end + 1, second_end - first_end - 1));
  }
  // Newer one way round is not newer the other way round.
  const std::string remote = content.substr(0, std::min<std::size_t>(first_end, 64));
  if (zirn::compareVersions(remote, installed) == zirn::VersionVerdict::Newer)
    FUZZ_CHECK(zirn::compareVersions(installed, remote) != zirn::VersionVerdict::Newer);

  zirn::UpdateState state;
  state.updateAvailable = true;
  zirn::applyVersionFileReading(state, reading);
  if (reading.verdict == zirn::VersionVerdict::Failure) FUZZ_CHECK(state.updateAvailable);
  return 0;
}
