#pragma once
// The threads of this process, and how much CPU each has used (Linux).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

namespace zirn::testing {

std::vector<pid_t> threadIds();
// CPU time of one thread of this process; nothing once it has ended.
std::optional<std::chrono::nanoseconds> threadCpuTime(pid_t tid);

}  // namespace zirn::testing
