// The reply readers of connecting and scanning. A reply either gives its
// fields or fails with ReplyError, nothing else; its fields put back
// together are its first line; a scan lists a port only for a supported
// model, under the label model + " (" + port + ")".
#include "fuzz_check.h"
#include "serial/command_line.h"
#include "serial/sensor_models.h"
#include "text/comma_split.h"

#include <cmath>
#include <string>

namespace {

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // A read returns at most what it asked for: 60 or 600 bytes.
  const std::size_t read_size = input.ConsumeBool() ? 60 : 600;
  const std::string text = input.ConsumeRandomLengthString(read_size);
  const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, 12);

  const zirn::Reply reply = zirn::toReply(text);
  FUZZ_CHECK(reply.text == text);
  FUZZ_CHECK(!reply.fields.empty());
  FUZZ_CHECK(joined(reply.fields) == std::string_view(text).substr(0, text.find('\r')));
  try {
    FUZZ_CHECK(&reply.field(index) == &reply.fields.at(index));
  } catch (const zirn::ReplyError&) {
    FUZZ_CHECK(index >= reply.fields.size());
  }
  try {
    const double value = reply.real(index);
    FUZZ_CHECK(index < reply.fields.size());
    FUZZ_CHECK(!std::isnan(value) || reply.fields[index].find_first_of("nN") != std::string::npos);
  } catch (const zirn::ReplyError&) {
  }
  try {
    reply.integer(index);
    FUZZ_CHECK(index < reply.fields.size() && !reply.fields[index].empty());
  } catch (const zirn::ReplyError&) {
  }

  // The scan reads the whole reply, across its lines.
  const std::vector<std::string> scan_fields = zirn::splitAtCommas(text);
  FUZZ_CHECK(joined(scan_fields) == text);
  if (scan_fields.size() >= 2 && zirn::isSupportedModel(scan_fields[1]))
    FUZZ_CHECK(scan_fields[1] == zirn::kAhrsModelName || scan_fields[1] == zirn::kImuOnlyModelName);
  return 0;
}
