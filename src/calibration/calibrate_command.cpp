/*
 * Turns a CSV file of samples into one line of JSON. runCalibrateCommand reads the whole file,
 * readSamplesCsv checks it and splits it into six columns, solveCalibration does the mathematics,
 * and calibrationJson formats the solution. Each stage hands back an error message instead of a
 * result when it fails, and the command adds the path and returns status 1. The parsing helpers
 * work on views into the file's text, which therefore has to outlive them.
 */
#include "calibration/calibrate_command.h"

#include "state/app_state.h"
#include "text/number_text.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace zirn {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto ws = " \t\r\n";
  const auto first = text.find_first_not_of(ws);
  // Text of nothing but white space has no first character to keep; without this return, substr
  // would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

// Empty fields are kept, so "1,,2" gives three fields and a trailing comma adds one more. That
// lets the caller's count check catch a line with a stray comma.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const auto comma = line.find(',', start);
    // On the last field comma is npos, and substr cuts the oversized length down to the rest of
    // the line.
    out.push_back(trimmed(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

// Puts the trimmed fields back together so that spaces around the header's commas do not matter
// when it is compared.
std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + std::string(p);
  return out;
}

template <class Matrix>
std::string realMatrix(const Matrix& m) {
  std::string out = "[";
  for (Eigen::Index r = 0; r < m.rows(); ++r) {
    out += r ? ",[" : "[";
    for (Eigen::Index c = 0; c < m.cols(); ++c) out += (c ? "," : "") + numberText(m(r, c));
    out += "]";
  }
  return out + "]";
}

std::string row(const Eigen::RowVector3d& v) {
  return "[" + numberText(v(0)) + "," + numberText(v(1)) + "," + numberText(v(2)) + "]";
}

// JSON has no complex numbers, so each entry is written as a pair of real and imaginary part,
// giving three rows of three pairs.
std::string complexMatrix(const Eigen::Matrix3cd& m) {
  std::string out = "[";
  for (Eigen::Index r = 0; r < 3; ++r) {
    out += r ? ",[" : "[";
    for (Eigen::Index c = 0; c < 3; ++c)
      out += (c ? ",[" : "[") + numberText(m(r, c).real()) + "," + numberText(m(r, c).imag()) + "]";
    out += "]";
  }
  return out + "]";
}

}  // namespace

Outcome<CalibrationSamples> readSamplesCsv(std::string_view text) {
  // A UTF-8 byte order mark would otherwise stick to the first column name and make the header
  // comparison fail.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CalibrationSamples samples;
  // Listed in the header's order, because field k of a line goes to columns[k].
  std::vector<double>* columns[] = {&samples.magX, &samples.magY, &samples.magZ,
                                    &samples.accX, &samples.accY, &samples.accZ};
  bool header_seen = false;
  int line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Counted before blank lines are skipped, so the numbers in error messages match the lines of
    // the file.
    ++line_number;
    // Trimming also removes the '\r' of Windows line ends, so a line holding only that counts as
    // blank.
    if (trimmed(line).empty()) continue;

    const auto parts = fields(line);
    if (!header_seen) {
      if (joined(parts) != kSamplesHeader)
        return CalibrationError{"line " + std::to_string(line_number) + ": the header must be " +
                                std::string(kSamplesHeader)};
      header_seen = true;
      continue;
    }
    if (parts.size() != 6)
      return CalibrationError{"line " + std::to_string(line_number) + ": expected 6 values, found " +
                              std::to_string(parts.size())};
    for (std::size_t k = 0; k < 6; ++k) {
      const auto value = parseReal(parts[k]);
      if (!value || !std::isfinite(*value))
        return CalibrationError{"line " + std::to_string(line_number) + ": \"" + std::string(parts[k]) +
                                "\" is not a finite number"};
      columns[k]->push_back(*value);
    }
  }
  // Also reached by a file of blank lines only, since those never count as the header.
  if (!header_seen) return CalibrationError{"the file is empty; the header must be " + std::string(kSamplesHeader)};
  if (samples.magX.size() < kMinimumCalibrationSamples)
    return CalibrationError{std::to_string(samples.magX.size()) + " samples; at least " +
                            std::to_string(kMinimumCalibrationSamples) + " are needed"};
  return samples;
}

std::string calibrationJson(const CalibrationSolution& s) {
  const auto& minimum = s.alignment.search.minimum;
  std::string out = "{";
  out += "\"mag_offset\":" + row(s.mag.offset);
  out += ",\"mag_shape\":" + complexMatrix(s.mag.shape);
  out += ",\"acc_offset\":" + row(s.acc.offset);
  out += ",\"acc_shape\":" + complexMatrix(s.acc.shape);
  out += ",\"minimum\":[" + numberText(minimum[0]) + "," + numberText(minimum[1]) + "," +
         numberText(minimum[2]) + "," + numberText(minimum[3]) + "]";
  out += ",\"matrix\":" + realMatrix(s.alignment.matrix);
  // The block is binary, so it is written in hexadecimal, two characters per byte.
  out += ",\"block\":\"" + s.block.toHex().toStdString() + "\"";
  out += ",\"loss\":" + numberText(s.alignment.loss);
  out += ",\"evaluations\":" + std::to_string(s.alignment.search.evaluations);
  return out + "}";
}

int runCalibrateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto fail = [&err](const std::string& message) {
    err << "zirn-calibrate: " << message << "\n";
    return 1;
  };
  // Options are looked for before the arguments are counted, so help works next to other
  // arguments; the first option found wins.
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      out << kCalibrateUsage;
      return 0;
    }
    if (arg == "-v" || arg == "--version") {
      out << "zirn-calibrate " << kAppVersion << "\n";
      return 0;
    }
  }
  if (args.size() != 1) return fail("usage: zirn-calibrate SAMPLES.csv");
  const std::string& path = args[0];

  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(path + ": cannot open the file");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return fail(path + ": cannot read the file");

  const auto samples = readSamplesCsv(text);
  if (!samples) return fail(path + ": " + samples.error());
  // lists() only gives views into samples, which must stay alive until the solver returns.
  const auto solution = solveCalibration(samples->lists());
  if (!solution) return fail(path + ": " + solution.error());
  out << calibrationJson(solution.value()) << "\n";
  return 0;
}

}  // namespace zirn
