#pragma once
// Runs chunks through one stream decoder and sums up what it left behind,
// for tables of decoder cases.

#include "state/app_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zirn::test {

struct DecodedStream {
  std::vector<double> roll;   // roll_data_list
  std::vector<double> acc_x;  // accX_data_list
  int errors = 0;             // "E > Data Corrupted!\r\n" lines
  int samples = 0;            // sample hook calls
  bool operator==(const DecodedStream&) const = default;
};

inline void PrintTo(const DecodedStream& d, std::ostream* os) {
  *os << "roll " << testing::PrintToString(d.roll) << ", acc_x " << testing::PrintToString(d.acc_x) << ", "
      << d.errors << " errors, " << d.samples << " samples";
}

inline int corruptionLines(const AppState& state) {
  int n = 0;
  for (const auto& line : state.Console_data_error) n += line == "E > Data Corrupted!\r\n";
  return n;
}

// One row of a decoder table: chunks in, what they should leave behind.
struct StreamCase {
  std::string name;
  std::vector<std::string> chunks;
  std::vector<double> roll;   // roll_data_list afterwards (lists start empty)
  std::vector<double> acc_x;  // accX_data_list afterwards
  int errors = 0;             // "E > Data Corrupted!\r\n" lines
  int samples = 0;            // sample hook calls

  DecodedStream expected() const { return {roll, acc_x, errors, samples}; }
};


// Starts from empty graph lists.
template <typename Decode>
DecodedStream decodeChunks(AppState& state, const std::vector<std::string>& chunks, Decode decode) {
  state.resetRollingLists();
  int hook_calls = 0;
  state.sample_hook = [&](AppState&) { ++hook_calls; };
  std::size_t counted = 0;
  for (const auto& chunk : chunks) counted += decode(state, chunk).samples;
  state.sample_hook = nullptr;

  EXPECT_EQ(counted, static_cast<std::size_t>(hook_calls)) << "the decoder's count and the hook disagree";
  EXPECT_EQ(state.yaw_data_list.size(), state.roll_data_list.size()) << "attitude lists out of step";
  EXPECT_EQ(state.magZ_data_list.size(), state.accX_data_list.size()) << "IMU lists out of step";
  return {state.roll_data_list.toVector(), state.accX_data_list.toVector(), corruptionLines(state), hook_calls};
}

}  // namespace zirn::test
