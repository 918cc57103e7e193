#pragma once
// Runs chunks through one stream decoder, applies each batch to a state and
// sums up what that left behind, for tables of decoder cases.

#include "serial/apply_decoded_batch.h"
#include "serial/output_types.h"
#include "serial/stream_decoder.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zirn::testing {

struct DecodedStream {
  std::vector<double> roll;   // roll_data_list
  std::vector<double> acc_x;  // accX_data_list
  int errors = 0;             // "E > Data Corrupted!\r\n" lines
  int samples = 0;            // complete sample instants in the batches
  bool operator==(const DecodedStream&) const = default;
};

inline void PrintTo(const DecodedStream& d, std::ostream* os) {
  *os << "roll " << ::testing::PrintToString(d.roll) << ", acc_x " << ::testing::PrintToString(d.acc_x) << ", "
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
  int samples = 0;            // complete sample instants

  DecodedStream expected() const { return {roll, acc_x, errors, samples}; }
};

// One chunk through the decoder, by the output types the state enables,
// applied as the stream receiver does; the batch as the decoder returned it.
inline DecodedBatch decodeAndApply(AppState& state, StreamDecoder& decoder, StreamMode mode, std::string_view chunk) {
  DecodedBatch& batch = decoder.feed(mode, chunk,
                                     static_cast<OutputTypeMask>(maskFromOutputTypes(state.selected_output_data_types)));
  DecodedBatch copy = batch;
  applyDecodedBatch(state, batch);
  return copy;
}

// Starts from empty graph lists.
inline DecodedStream decodeChunks(AppState& state, StreamDecoder& decoder, StreamMode mode,
                                  const std::vector<std::string>& chunks, OutputTypeMask enabled) {
  state.resetRollingLists();
  int samples = 0;
  int error_runs = 0;
  for (const auto& chunk : chunks) {
    DecodedBatch& batch = decoder.feed(mode, chunk, enabled);
    samples += static_cast<int>(batch.samples.size());
    error_runs += batch.error_runs;
    applyDecodedBatch(state, batch);
  }
  const int errors = corruptionLines(state);
  EXPECT_EQ(error_runs, errors) << "the batches' error runs and the error lines disagree";
  EXPECT_EQ(state.yaw_data_list.size(), state.roll_data_list.size()) << "attitude lists out of step";
  EXPECT_EQ(state.magZ_data_list.size(), state.accX_data_list.size()) << "IMU lists out of step";
  return {state.roll_data_list.toVector(), state.accX_data_list.toVector(), errors, samples};
}

}  // namespace zirn::testing
