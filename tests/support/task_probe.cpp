#include "task_probe.h"

#include <filesystem>
#include <string>
#include <time.h>

namespace zirn::testing {

std::vector<pid_t> threadIds() {
  std::vector<pid_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
  return ids;
}

std::optional<std::chrono::nanoseconds> threadCpuTime(pid_t tid) {
  // The kernel's per-thread CPU clock id, as pthread_getcpuclockid builds it
  // (scheduler clock, per-thread flag), for a thread we hold no handle of.
  clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return std::nullopt;
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace zirn::testing
