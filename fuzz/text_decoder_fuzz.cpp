// The low-speed stream decoder on any bytes, in any chunks: a sample comes
// only from complete data lines, the unfinished line stays bounded, and how
// the bytes were cut does not change what is decoded.
#include "fuzz_check.h"
#include "serial/stream_decoder.h"

#include <cstring>
#include <string>

namespace {

struct Decoded {
  std::vector<zirn::DecodedValues> values;
  std::size_t samples = 0;
};

// The fields each type fills; the rest of its values are left unset.
constexpr std::size_t kFields[] = {10, 3, 9, 4, 4, 3};

bool sameValues(const zirn::DecodedValues& a, const zirn::DecodedValues& b) {
  // Compared as bits: a "nan" field decodes the same each time.
  return a.type == b.type &&
         std::memcmp(a.values.data(), b.values.data(), kFields[int(a.type)] * sizeof(double)) == 0;
}

Decoded decode(const std::vector<std::string_view>& chunks, zirn::OutputTypeMask enabled) {
  zirn::StreamDecoder decoder;
  Decoded all;
  for (std::string_view chunk : chunks) {
    zirn::DecodedBatch& batch = decoder.feed(zirn::StreamMode::text, chunk, enabled);
    FUZZ_CHECK(batch.samples.size() <= batch.decoded.size());
    all.values.insert(all.values.end(), batch.decoded.begin(), batch.decoded.end());
    all.samples += batch.samples.size();
    FUZZ_CHECK(decoder.text().unfinishedLine().size() <= 1024);
    FUZZ_CHECK(decoder.text().unfinishedLine().find('\n') == std::string::npos);
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto enabled = input.ConsumeIntegral<std::uint8_t>();
  const std::string bytes = input.ConsumeRandomLengthString(8192);
  const Decoded whole = decode({bytes}, enabled);
  const Decoded cut = decode(zirn::fuzz::chunksOf(bytes, input), enabled);

  // Every value came from a line of its own; every sample holds at least one.
  FUZZ_CHECK(whole.values.size() <= zirn::fuzz::countOf(bytes, '\n'));
  FUZZ_CHECK(whole.samples <= whole.values.size());
  // Cutting only matters for a line so long that it is dropped as noise.
  bool long_line = false;
  std::size_t run = 0;
  for (char c : bytes) long_line |= (run = c == '\n' ? 0 : run + 1) > 1000;
  if (!long_line) {
    FUZZ_CHECK(cut.values.size() == whole.values.size());
    FUZZ_CHECK(cut.samples == whole.samples);
    for (std::size_t i = 0; i < whole.values.size(); ++i) FUZZ_CHECK(sameValues(cut.values[i], whole.values[i]));
  }
  return 0;
}
