/*
 * Exercises the reading of sample CSV text and the calibrate command built on it, first in-process
 * with string streams, then as the built program through QProcess. No expected solution is stored:
 * the printed JSON is compared number by number with what solveCalibration gives for the same
 * samples after the same trip through CSV text. That works only while the text keeps each double
 * exactly and the solver repeats itself. Failures must give status 1, an empty standard output and
 * one error line.
 */
#include "calibration/calibrate_command.h"
#include "calibration/coefficient_block.h"
#include "simulated_calibration_samples.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace zirn {
namespace {

// Seventeen significant digits let a double be read back to the same value, so solutions from
// parsed text can be compared exactly. The row count follows magX; the other five lists must be at
// least as long.
std::string csvOf(const CalibrationSamples& s, const char* newline = "\n") {
  std::ostringstream out;
  out.precision(17);
  out << kSamplesHeader << newline;
  for (std::size_t i = 0; i < s.magX.size(); ++i)
    out << s.magX[i] << "," << s.magY[i] << "," << s.magZ[i] << "," << s.accX[i] << "," << s.accY[i] << ","
        << s.accZ[i] << newline;
  return out.str();
}

// Identical rows satisfy the reader's count but give an ellipsoid fit nothing to work with, which
// a command test below relies on.
std::string rows(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "1,2,3,4,5,6\n";
  return text;
}

TEST(SamplesCsv, ReadsSixColumnsPerRowIgnoringBlankLinesAndCarriageReturns) {
  // The varied row and rows(9) make ten samples, the fewest the reader accepts. The blank line and
  // the extra final newline must add none, and the spaces around 0.25 must not matter.
  const std::string text =
      "magX,magY,magZ,accX,accY,accZ\r\n"
      "1.5,-2,3e2, 0.25 ,0,-1\r\n"
      "\r\n" +
      rows(9) + "\n";
  const auto samples = readSamplesCsv(text);
  ASSERT_TRUE(samples.ok()) << samples.error();
  ASSERT_EQ(samples->magX.size(), 10u);
  EXPECT_EQ(samples->magX[0], 1.5);
  EXPECT_EQ(samples->magY[0], -2.0);
  EXPECT_EQ(samples->magZ[0], 300.0);
  EXPECT_EQ(samples->accX[0], 0.25);
  EXPECT_EQ(samples->accY[0], 0.0);
  EXPECT_EQ(samples->accZ[0], -1.0);
  EXPECT_EQ(samples->accZ[9], 6.0);
}

TEST(SamplesCsv, RefusesBadInputWithTheLineAtFault) {
  const std::string header = "magX,magY,magZ,accX,accY,accZ\n";
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "the file is empty; the header must be magX,magY,magZ,accX,accY,accZ"},
      {"magX,magY,magZ,accX,accY\n" + rows(10), "line 1: the header must be magX,magY,magZ,accX,accY,accZ"},
      {"accX,accY,accZ,magX,magY,magZ\n" + rows(10), "line 1: the header must be magX,magY,magZ,accX,accY,accZ"},
      {header + rows(3) + "1,2,3,4,5\n" + rows(10), "line 5: expected 6 values, found 5"},
      {header + rows(3) + "1,2,3,4,5,6,7\n" + rows(10), "line 5: expected 6 values, found 7"},
      {header + "1,2,x,4,5,6\n" + rows(10), "line 2: \"x\" is not a finite number"},
      {header + "1,2,,4,5,6\n" + rows(10), "line 2: \"\" is not a finite number"},
      {header + "1,2,nan,4,5,6\n" + rows(10), "line 2: \"nan\" is not a finite number"},
      {header + "1,2,1e999,4,5,6\n" + rows(10), "line 2: \"1e999\" is not a finite number"},
      {header + rows(9), "9 samples; at least 10 are needed"},
      {header, "0 samples; at least 10 are needed"},
  };
  for (const auto& c : cases) {
    const auto samples = readSamplesCsv(c.text);
    ASSERT_FALSE(samples.ok()) << c.text;
    EXPECT_EQ(samples.error(), c.message);
  }
}

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun calibrate(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runCalibrateCommand(args, out, err);
  return {status, out.str(), err.str()};
}

class CalibrateCommand : public ::testing::Test {
 protected:
  // Written without QIODevice::Text, so the line ends reach the disk as given. The QFile closes on
  // return, which puts the data on disk before a command opens the path. The check is an EXPECT
  // because gtest's ASSERT macros need a function returning void.
  std::string write(const char* name, const std::string& text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path.toStdString();
  }
  QTemporaryDir dir_;
};

// The whole error stream is compared, so a second line or a missing final newline fails as well.
void expectOneErrorLine(const CommandRun& run, const std::string& message) {
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "zirn-calibrate: " + message + "\n");
}

TEST_F(CalibrateCommand, PrintsOneErrorLineAndFailsOnBadInput) {
  const std::string missing = dir_.filePath("missing.csv").toStdString();
  expectOneErrorLine(calibrate({missing}), missing + ": cannot open the file");
  expectOneErrorLine(calibrate({}), "usage: zirn-calibrate SAMPLES.csv");
  expectOneErrorLine(calibrate({"a.csv", "b.csv"}), "usage: zirn-calibrate SAMPLES.csv");

  const std::string bad_header = write("header.csv", "x,y,z\n" + rows(10));
  expectOneErrorLine(calibrate({bad_header}),
                     bad_header + ": line 1: the header must be magX,magY,magZ,accX,accY,accZ");
  const std::string too_few = write("few.csv", csvOf(testing::simulatedSensorSamples(9)));
  expectOneErrorLine(calibrate({too_few}), too_few + ": 9 samples; at least 10 are needed");
  // Readable, but every sample the same: there is no quadric to fit.
  const std::string same = write("same.csv", "magX,magY,magZ,accX,accY,accZ\n" + rows(20));
  // The fit's own wording is left open: only the path, the sensor at fault and the single line end
  // are fixed.
  const CommandRun run = calibrate({same});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(run.err.starts_with("zirn-calibrate: " + same + ": magnetometer: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

// A missing or non-array value becomes an empty vector and fails by length, but an element that is
// not a number reads as 0.
std::vector<double> numbers(const QJsonValue& value) {
  std::vector<double> out;
  for (const QJsonValue& v : value.toArray()) out.push_back(v.toDouble());
  return out;
}

// Numbers are compared with ==, so the command must print enough digits to restore each double. A
// failed ASSERT returns from this helper only; the calling test carries on.
void expectSolutionJson(const std::string& text, const CalibrationSolution& solution) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject o = doc.object();
  // QJsonObject sorts its keys, so this list is alphabetical whatever the printed order. An added
  // key fails here as a dropped one does.
  EXPECT_EQ(o.keys(), (QStringList{"acc_offset", "acc_shape", "block", "evaluations", "loss", "mag_offset",
                                   "mag_shape", "matrix", "minimum"}));

  EXPECT_EQ(numbers(o["mag_offset"]), (std::vector<double>{solution.mag.offset(0), solution.mag.offset(1),
                                                           solution.mag.offset(2)}));
  EXPECT_EQ(numbers(o["acc_offset"]), (std::vector<double>{solution.acc.offset(0), solution.acc.offset(1),
                                                           solution.acc.offset(2)}));
  // Shape entries are complex, so each is printed as a pair of real and imaginary parts, while
  // offsets and the alignment matrix hold plain numbers.
  for (const auto& [key, shape] : {std::pair{"mag_shape", solution.mag.shape}, {"acc_shape", solution.acc.shape}}) {
    const QJsonArray m = o[key].toArray();
    ASSERT_EQ(m.size(), 3) << key;
    for (int r = 0; r < 3; ++r) {
      ASSERT_EQ(m[r].toArray().size(), 3) << key;
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(numbers(m[r].toArray()[c]), (std::vector<double>{shape(r, c).real(), shape(r, c).imag()}))
            << key << r << c;
    }
  }
  const auto& minimum = solution.alignment.search.minimum;
  EXPECT_EQ(numbers(o["minimum"]), std::vector<double>(minimum.begin(), minimum.end()));
  const QJsonArray matrix = o["matrix"].toArray();
  ASSERT_EQ(matrix.size(), 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(numbers(matrix[r]), (std::vector<double>{solution.alignment.matrix(r, 0),
                                                       solution.alignment.matrix(r, 1),
                                                       solution.alignment.matrix(r, 2)}));
  const QString block = o["block"].toString();
  // Twelve floats, nine for the matrix and three for the offset, take 48 bytes and so 96 hex
  // digits.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{96}$").match(block).hasMatch()) << block.toStdString();
  EXPECT_EQ(block.toStdString(), solution.block.toHex().toStdString());
  EXPECT_EQ(o["loss"].toDouble(), solution.alignment.loss);
  EXPECT_EQ(o["evaluations"].toInteger(), solution.alignment.search.evaluations);
  // The count already equals the solver's; the band also catches a change in the search that moves
  // both together.
  EXPECT_GE(o["evaluations"].toInteger(), 23000);
  EXPECT_LE(o["evaluations"].toInteger(), 25000);
}

TEST_F(CalibrateCommand, HelpAndVersionAreAnsweredNotOpenedAsFiles) {
  // The third case has two arguments, which would otherwise be a usage error with status 1, so
  // options must be looked for before the arguments are counted.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, std::string(kCalibrateUsage)},
      {{"-h"}, std::string(kCalibrateUsage)},
      {{"samples.csv", "--help"}, std::string(kCalibrateUsage)},
      {{"--version"}, "zirn-calibrate 1.0.0\n"},
      {{"-v"}, "zirn-calibrate 1.0.0\n"},
  };
  for (const auto& c : cases) {
    const CommandRun run = calibrate(c.args);
    EXPECT_EQ(run.status, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
  }
  // A file that is named like an option is still reachable by its path.
  expectOneErrorLine(calibrate({"./--help"}), "./--help: cannot open the file");
}

TEST_F(CalibrateCommand, PrintsTheSolutionAsOneJsonObject) {
  const CalibrationSamples samples = testing::simulatedSensorSamples(60);
  // The file has CRLF line ends and the text parsed below has plain ones; both must yield the same
  // samples.
  const std::string path = write("samples.csv", csvOf(samples, "\r\n"));
  const CommandRun run = calibrate({path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty());

  const auto read = readSamplesCsv(csvOf(samples));
  ASSERT_TRUE(read.ok());
  const auto solution = solveCalibration(read->lists());
  ASSERT_TRUE(solution.ok());
  expectSolutionJson(run.out, solution.value());
}

TEST_F(CalibrateCommand, TheBuiltProgramSolvesAFileAndRefusesAMissingOne) {
  const CalibrationSamples samples = testing::simulatedSensorSamples(40);
  const std::string path = write("samples.csv", csvOf(samples));

  QProcess program;
  program.start(ZIRN_CALIBRATE_PROGRAM, {QString::fromStdString(path)});
  // This also fails when the program could not be started, before an exit code is read that would
  // mean nothing.
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const auto read = readSamplesCsv(csvOf(samples));
  ASSERT_TRUE(read.ok());
  const auto solution = solveCalibration(read->lists());
  ASSERT_TRUE(solution.ok());
  expectSolutionJson(program.readAllStandardOutput().toStdString(), solution.value());

  const QString missing = dir_.filePath("missing.csv");
  // One QProcess can be started again once its earlier run has finished. This run shows that the
  // command's status reaches the process exit code.
  program.start(ZIRN_CALIBRATE_PROGRAM, {missing});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
  EXPECT_EQ(program.readAllStandardError().toStdString(),
            "zirn-calibrate: " + missing.toStdString() + ": cannot open the file\n");
}

}  // namespace
}  // namespace zirn
