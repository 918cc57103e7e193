// The two dialog input filters on any typed text. The rate field keeps
// digits only and lands in 1 ... 51 or stays empty; filtering twice changes
// nothing. An accelerometer parameter keeps digits, '-' and '.', never reads
// as a number beyond +-1000, and a number it shows after Enter reads back as
// the value it holds.
#include "fuzz_check.h"
#include "calibration/accel_parameter_input.h"
#include "settings/rate_field.h"
#include "text/number_text.h"

#include <algorithm>

#include <cmath>
#include <string>

namespace {

void checkRateField(std::string_view typed) {
  const std::string filtered = zirn::filterRateText(typed);
  FUZZ_CHECK(filtered.find_first_not_of("0123456789") == std::string::npos);
  if (!filtered.empty()) {
    // Leading zeros of a rate in range stay as typed.
    const std::size_t first = std::min(filtered.find_first_not_of('0'), filtered.size());
    FUZZ_CHECK(filtered.size() - first <= 2);
    const int rate = first == filtered.size() ? 0 : std::stoi(filtered.substr(first));
    FUZZ_CHECK(rate >= zirn::kLowestRateHz && rate <= zirn::kHighestRateHz);
  }
  FUZZ_CHECK(zirn::filterRateText(filtered) == filtered);

  zirn::RateField field(zirn::RateFieldState{});
  field.edit(typed);
  field.enter(filtered);
  FUZZ_CHECK(field.state().rate_hz >= zirn::kLowestRateHz && field.state().rate_hz <= zirn::kHighestRateHz);
  FUZZ_CHECK(field.state().divider >= 1 && field.state().divider <= zirn::kSensorBaseRateHz);
}

void checkAccelParameter(std::string_view typed, double start) {
  const std::string kept = zirn::keepAccelParameterCharacters(typed);
  FUZZ_CHECK(kept.find_first_not_of("0123456789-.") == std::string::npos);
  const std::string clamped = zirn::clampAccelParameterText(kept);
  if (const auto number = zirn::accelParameterNumber(clamped)) {
    FUZZ_CHECK(std::isfinite(*number));
    FUZZ_CHECK(std::fabs(*number) <= zirn::kAccelParameterLimit);
  }

  zirn::AccelParameterInput box(start);
  const bool number_typed = zirn::accelParameterNumber(box.edit(typed)).has_value();
  box.enter();
  FUZZ_CHECK(std::isfinite(box.value()));
  FUZZ_CHECK(std::fabs(box.value()) <= zirn::kAccelParameterLimit);
  if (number_typed) {
    // Shown in the application's number text, which reads back exactly.
    const auto shown = zirn::parseReal(box.text());
    FUZZ_CHECK(shown && *shown == box.value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const double start = input.ConsumeFloatingPointInRange<double>(-1000.0, 1000.0);
  const std::string typed = input.ConsumeRemainingBytesAsString();
  checkRateField(typed);
  checkAccelParameter(typed, start);
  return 0;
}
