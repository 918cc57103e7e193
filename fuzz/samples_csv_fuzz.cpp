// zirn-calibrate's CSV reader. Any text: it is read whole or refused with a
// reason; what it reads holds six equally long columns of at least ten
// finite numbers. Read samples written back in the same format read the same.
#include "fuzz_check.h"
#include "calibration/calibrate_command.h"
#include "text/number_text.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto samples = zirn::readSamplesCsv(text);
  if (!samples) {
    FUZZ_CHECK(!samples.error().empty());
    return 0;
  }
  const std::vector<double>* columns[] = {&samples->magX, &samples->magY, &samples->magZ,
                                          &samples->accX, &samples->accY, &samples->accZ};
  const std::size_t rows = columns[0]->size();
  FUZZ_CHECK(rows >= 10);
  FUZZ_CHECK(rows <= zirn::fuzz::countOf(text, '\n') + 1);
  for (const auto* column : columns) {
    FUZZ_CHECK(column->size() == rows);
    for (double v : *column) FUZZ_CHECK(std::isfinite(v));
  }
  std::string again = std::string(zirn::kSamplesHeader) + "\n";
  for (std::size_t r = 0; r < rows; ++r)
    for (int k = 0; k < 6; ++k) again += zirn::numberText((*columns[k])[r]) + (k < 5 ? "," : "\n");
  const auto reread = zirn::readSamplesCsv(again);
  FUZZ_CHECK(reread.ok());
  FUZZ_CHECK(reread->magX == samples->magX && reread->magY == samples->magY && reread->magZ == samples->magZ &&
             reread->accX == samples->accX && reread->accY == samples->accY && reread->accZ == samples->accZ);
  return 0;
}
