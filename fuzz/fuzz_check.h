#pragma once
// What every fuzz target shares: a property that must hold on every input,
// checked in all build types, and the input cut into the chunks a serial
// reader might deliver.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

// Not assert(): the fuzz build may define NDEBUG.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace zirn::fuzz {

// The bytes cut at places the provider picks: chunk boundaries are arbitrary.
inline std::vector<std::string_view> chunksOf(std::string_view bytes, FuzzedDataProvider& cuts) {
  std::vector<std::string_view> chunks;
  while (!bytes.empty()) {
    const std::size_t size = cuts.ConsumeIntegralInRange<std::size_t>(1, bytes.size());
    chunks.push_back(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  return chunks;
}

inline std::size_t countOf(std::string_view bytes, char c) {
  std::size_t n = 0;
  for (char b : bytes) n += b == c;
  return n;
}

}  // namespace zirn::fuzz
