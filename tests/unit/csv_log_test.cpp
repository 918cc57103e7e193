/*
 * Checks the path from decoded samples to a CSV file on disk. LogRowBuilder turns each sample into
 * a full row, filling gaps from earlier ones; appendCsvRow writes it as text with the help of
 * RowTimeText. The file's name is built from the sensor's identity line and the start time,
 * writeLogHeader creates the folder and file, and LogFileAppender then adds rows and holds back
 * those it could not write. The header has to be written before rows can follow, since the
 * appender does not create the folder.
 */
#include "csv_log_file.h"
#include "logging/csv_format.h"
#include "logging/log_file_appender.h"
#include "logging/log_sample.h"
#include "serial/stream_receiver.h"
#include "state/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::readAll;
using testing::rollColumn;

using std::chrono::microseconds;
using std::chrono::system_clock;

// A local wall-clock time plus some microseconds, as the logger receives it.
system_clock::time_point localTime(QDate date, QTime time, long long extra_micros = 0) {
  // QTime goes no finer than milliseconds, so the microseconds are added after the conversion.
  // They may carry the time past the given second.
  const qint64 ms = QDateTime(date, time).toMSecsSinceEpoch();
  return system_clock::time_point(std::chrono::milliseconds(ms)) + microseconds(extra_micros);
}

struct StampCase {
  QTime time;
  const char* text;
};

// The hour after midnight is written as 24 with the date of the day that has just begun: half past
// midnight on 1 March is "2024-03-01 24.30.15". Such a name sorts after the other files of that
// day. Dots stand between the time parts because a colon is not allowed in file names on Windows.
TEST(CsvLogNames, FileTimestampWritesTheHourFrom01To24) {
  const QDate date(2024, 3, 1);
  for (const StampCase& c : {StampCase{QTime(0, 30, 15), "2024-03-01 24.30.15"},
                             StampCase{QTime(0, 0, 0), "2024-03-01 24.00.00"},
                             StampCase{QTime(1, 2, 3), "2024-03-01 01.02.03"},
                             StampCase{QTime(12, 0, 0), "2024-03-01 12.00.00"},
                             StampCase{QTime(14, 5, 7), "2024-03-01 14.05.07"},
                             StampCase{QTime(23, 59, 59), "2024-03-01 23.59.59"}})
    EXPECT_EQ(fileTimestamp(QDateTime(date, c.time)), c.text) << c.text;
  // The year is padded to four digits, so names keep the same width.
  EXPECT_EQ(fileTimestamp(QDateTime(QDate(987, 12, 31), QTime(9, 8, 7))), "0987-12-31 09.08.07");
}

struct TimeCase {
  long long micros;
  const char* text;
};

// The fraction has three digits when the time falls on a whole millisecond and six otherwise.
// 250000 microseconds give ".250", while 250316 give ".250316".
TEST(CsvLogRows, TimeFieldShowsMicrosecondsOnlyWhenTheyAreNotZero) {
  for (const TimeCase& c : {TimeCase{0, "2024-03-01 14:05:07.000"}, TimeCase{250000, "2024-03-01 14:05:07.250"},
                            TimeCase{250316, "2024-03-01 14:05:07.250316"},
                            TimeCase{1, "2024-03-01 14:05:07.000001"},
                            TimeCase{999999, "2024-03-01 14:05:07.999999"},
                            TimeCase{1000, "2024-03-01 14:05:07.001"}}) {
    RowTimeText time_text;
    std::string out;
    time_text.append(out, localTime(QDate(2024, 3, 1), QTime(14, 5, 7), c.micros));
    EXPECT_EQ(out, c.text) << c.micros;
  }
}

TEST(CsvLogRows, TimeFieldFollowsTheClockAcrossSecondsAndMidnight) {
  // One object formats all three times, so nothing it keeps from one row may leak into the next.
  // Adding 500 microseconds to 23:59:59.999500 moves the second, the hour and the date together.
  // Rows write midnight as 00, unlike the file names.
  RowTimeText time_text;
  std::string out;
  const auto start = localTime(QDate(2024, 3, 1), QTime(23, 59, 59), 999500);
  time_text.append(out, start);
  out += '|';
  time_text.append(out, start + microseconds(500));
  out += '|';
  time_text.append(out, start + microseconds(1500));
  EXPECT_EQ(out, "2024-03-01 23:59:59.999500|2024-03-02 00:00:00.000|2024-03-02 00:00:00.001");
}

struct FieldCase {
  const char* text;
  const char* field;
};

// A quote inside a field is doubled and the field is then wrapped in quotes, so a lone quote
// becomes four. Blanks and semicolons do not cause quoting, since only the comma separates fields.
TEST(CsvLogRows, FieldsAreQuotedOnlyWhenTheyHoldASeparatorQuoteOrLineEnd) {
  for (const FieldCase& c : {FieldCase{"", ""}, FieldCase{"9.81", "9.81"}, FieldCase{"a b;c", "a b;c"},
                             FieldCase{"a,b", "\"a,b\""}, FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                             FieldCase{"a\rb", "\"a\rb\""}, FieldCase{"a\nb", "\"a\nb\""},
                             FieldCase{"\"", "\"\"\"\""}})
    EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(CsvLogRows, HeaderNamesTheFourteenColumns) {
  EXPECT_EQ(csvHeader(), "TimeandDate,Roll,Pitch,Yaw,GyroX,GyroY,GyroZ,MagX,MagY,MagZ,AccelX,AccelY,AccelZ,Temp\r\n");
}

// Whole numbers gain ".0", minus zero loses its sign, and other values keep as many digits as are
// needed to read back the same double, as 0.1 + 0.2 shows. Exponents appear only for very small or
// very large values: 0.000001 is still written out, but 1e-7 is not.
TEST(CsvLogRows, RowHoldsTheTimeAndThirteenValuesInDefaultNumberText) {
  LogSample s;
  s.decodedAt = localTime(QDate(2024, 3, 1), QTime(14, 5, 7), 250316);
  s.roll = 0.0;
  s.pitch = -1.25;
  s.yaw = 9.81;
  s.gyroX = 12;
  s.gyroY = 1e-7;
  s.gyroZ = 1e21;
  s.magX = 0.1 + 0.2;
  s.magY = -0.0;
  s.magZ = 123456.5;
  s.accX = -9.80665;
  s.accY = 0.000001;
  s.accZ = 100;
  s.temperature = 36.6;
  RowTimeText time_text;
  std::string row;
  appendCsvRow(row, time_text, s);
  EXPECT_EQ(row,
            "2024-03-01 14:05:07.250316,0.0,-1.25,9.81,12.0,1e-7,1e+21,0.30000000000000004,0.0,123456.5,"
            "-9.80665,0.000001,100.0,36.6\r\n");
}

// The rows the logger is handed for what one chunk of the stream completed.
std::vector<LogSample> rowsFor(AppState& state, const std::string& chunk) {
  StreamReceiver receiver(state);
  LogRowBuilder rows;
  std::vector<LogSample> out;
  // A connection to a lambda without a context object calls it directly, so all rows are in the
  // vector by the time receive returns. A single builder serves the whole chunk, as it has to
  // remember the values of earlier samples.
  QObject::connect(&receiver, &StreamReceiver::samplesDecoded, [&](const std::vector<Sample>& samples) {
    for (const Sample& sample : samples) out.push_back(rows.rowFor(sample));
  });
  receiver.receive(QByteArray::fromStdString(chunk));
  return out;
}

// Instant k: every IMU value k, attitude 10k, 20k, 30k.
std::string imuLine(int k) {
  std::string line = "$IMU";
  for (int i = 0; i < 10; ++i) line += "," + std::to_string(k);
  return line + "\r\n";
}
std::string oriLine(int k) {
  return "$ORI," + std::to_string(10 * k) + "," + std::to_string(20 * k) + "," + std::to_string(30 * k) + "\r\n";
}

TEST(CsvLogRows, ATextRowHoldsTheAttitudeOfItsOwnInstant) {
  AppState state;
  state.stream_mode = StreamMode::text;
  state.selected_output_data_types = {true, true, false, false, false, false};  // IMU and ORI
  // Each attitude line comes after the IMU line of its instant. A row built as soon as the IMU
  // line was read would carry the attitude before it, giving row 2 a roll of 10 instead of 20.
  const auto rows = rowsFor(state, imuLine(1) + oriLine(1) + imuLine(2) + oriLine(2) + imuLine(3) + oriLine(3));
  ASSERT_EQ(rows.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const LogSample& row = rows[std::size_t(k - 1)];
    EXPECT_EQ(row.gyroX, k);
    EXPECT_EQ(row.accZ, k);
    EXPECT_EQ(row.temperature, k);
    EXPECT_EQ(row.roll, 10 * k) << "row " << k;
    EXPECT_EQ(row.pitch, 20 * k) << "row " << k;
    EXPECT_EQ(row.yaw, 30 * k) << "row " << k;
  }
}

// Every row has all columns, so a sample that lacks a type takes that type's values from the last
// sample that had them.
TEST(CsvLogRows, AnOutputTypeAnInstantLacksKeepsItsLastValues) {
  Sample both;
  both.values.imu = ImuValues{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 25.5};
  both.values.attitude = Attitude{10, 20, 30};
  Sample imu_only;
  imu_only.values.imu = ImuValues{{-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9}, 26.0};
  Sample attitude_only;
  attitude_only.values.attitude = Attitude{11, 21, 31};

  LogRowBuilder rows;
  // The returned row is not needed; the call is made so that the builder remembers both types.
  rows.rowFor(both);
  const LogSample second = rows.rowFor(imu_only);
  EXPECT_EQ(second.gyroX, -1);
  EXPECT_EQ(second.temperature, 26.0);
  EXPECT_EQ(second.roll, 10);  // the last attitude
  const LogSample third = rows.rowFor(attitude_only);
  EXPECT_EQ(third.roll, 11);
  EXPECT_EQ(third.yaw, 31);
  // The value comes from the IMU-only sample, not from the first one, where it was 6: the
  // remembered values move on with each sample that has them.
  EXPECT_EQ(third.magZ, -6);  // the last IMU values
}

struct PrefixCase {
  std::string identity;
  QString prefix;
};

TEST(CsvLogNames, PrefixIsTheFirstIdentityLineWithUnsafeCharactersReplaced) {
  // The identity ends at the first "\r"; a line feed does not end it but is replaced like other
  // control characters. Separators and reserved characters each become one underscore, so the
  // length is kept, except that a name made only of dots shrinks to a single underscore. Bytes are
  // read as Latin-1, so 0xFC becomes "ü" and 0x85, a control character there, is replaced.
  const std::vector<PrefixCase> cases = {
      {"$ID,ZIRN-Motion-T16,1.2,000123\r\n", "$ID,ZIRN-Motion-T16,1.2,000123"},
      {"$ID,ZIRN-Motion-T16,1.2,000123", "$ID,ZIRN-Motion-T16,1.2,000123"},
      {"$ID,A\rsecond line\r\n", "$ID,A"},
      {"", ""},
      {"\r\n", ""},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "_"},
      {".", "_"},
      {"...\r\n", "_"},
      {"..x", "..x"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {std::string("ab\x01\x1f\x7f\n\tz"), "ab_____z"},
      {std::string("Gr\xfc\xdf\x85"), QString::fromUtf8("Grüß_")},
  };
  for (const PrefixCase& c : cases) EXPECT_EQ(logFilePrefix(c.identity), c.prefix) << c.identity;
}

TEST(CsvLogNames, PathJoinsFolderPrefixAndTimestamp) {
  EXPECT_EQ(logFilePath("/logs", "$ID,ZIRN-Motion-T16,1.2,000123", "2024-03-01 14.05.07"),
            "/logs/$ID,ZIRN-Motion-T16,1.2,000123(2024-03-01 14.05.07).csv");
  // No sensor connected yet: only the time stamp.
  EXPECT_EQ(logFilePath("/logs", logFilePrefix(""), "2024-03-01 14.05.07"), "/logs/(2024-03-01 14.05.07).csv");
}

TEST(CsvLogNames, HostileIdentityLinesGiveAFileInsideTheLogFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString folder = root.path() + "/logs";
  const std::vector<std::string> hostile = {
      "/", "..", "../outside", "/tmp/abs", "a:b", std::string("x\ny"), std::string("\x01..\x02"),
      "..\\..\\win", "C:\\temp\\x", "....", std::string("\x7f")};
  // With one time stamp for all, several identities lead to the same path: "/", ".." and "...."
  // each become "_". The set counts distinct paths, which is what the number of files is compared
  // with at the end.
  QSet<QString> paths;
  for (const std::string& identity : hostile) {
    const QString path = logFilePath(folder, logFilePrefix(identity), "2024-03-01 24.30.15");
    paths.insert(path);
    // The parent folder is compared before anything is written, so a separator left in the prefix
    // shows up here.
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << identity;
    EXPECT_EQ(writeLogHeader(folder, path), std::nullopt) << identity;
    EXPECT_TRUE(QFileInfo(path).isFile()) << identity;
  }
  // Everything written landed in the folder itself, nothing beside or below it.
  EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"logs"});
  EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), paths.size());
}

// Both missing folder levels are created. A second header on the same path empties the file first,
// so the old row is gone and the header is not appended to it.
TEST(CsvLogFile, HeaderCreatesTheFolderAndReplacesAnOldFile) {
  QTemporaryDir root;
  const QString folder = root.path() + "/a/b";
  const QString path = folder + "/x.csv";
  ASSERT_EQ(writeLogHeader(folder, path), std::nullopt);
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::Append));
  old.write("old row\r\n");
  old.close();
  ASSERT_EQ(writeLogHeader(folder, path), std::nullopt);
  EXPECT_EQ(readAll(path), csvHeader());
}

TEST(CsvLogFile, HeaderFailureNamesTheReason) {
  QTemporaryDir root;
  // An ordinary file stands where a parent folder is needed, so the folder cannot be created, and
  // the reason must name that folder.
  QFile blocker(root.path() + "/not-a-folder");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString folder = root.path() + "/not-a-folder/logs";
  const auto reason = writeLogHeader(folder, folder + "/x.csv");
  ASSERT_TRUE(reason.has_value());
  EXPECT_TRUE(reason->contains(folder)) << reason->toStdString();
}

// The number goes into the roll column, where it can be read back from the file to identify the
// row. The times lie one millisecond apart.
LogSample sampleNumber(int i) {
  LogSample s;
  s.decodedAt = localTime(QDate(2024, 3, 1), QTime(14, 5, 7), i * 1000);
  s.roll = i;
  return s;
}

TEST(CsvLogFile, AppenderKeepsRowsItCouldNotWriteAndWritesThemFirstLater) {
  QTemporaryDir root;
  const QString folder = root.path() + "/later";
  const QString path = folder + "/log.csv";
  LogFileAppender appender(path);
  // The appender is given the time with each call, so the length of a failure can be checked
  // exactly and without waiting.
  const auto t0 = LogFileAppender::Clock::time_point{} + std::chrono::hours(1);

  // The folder is missing: nothing can be written yet.
  auto first = appender.append({sampleNumber(0), sampleNumber(1)}, t0);
  EXPECT_FALSE(first.written);
  EXPECT_FALSE(first.reason.isEmpty());
  EXPECT_EQ(first.unwrittenRows, 2u);
  EXPECT_EQ(first.failingFor, LogFileAppender::Clock::duration::zero());
  auto second = appender.append({sampleNumber(2)}, t0 + std::chrono::seconds(3));
  EXPECT_FALSE(second.written);
  EXPECT_EQ(second.unwrittenRows, 3u);
  // The duration runs from the first failed attempt of the streak, not from the previous call.
  EXPECT_EQ(second.failingFor, std::chrono::seconds(3));

  ASSERT_EQ(writeLogHeader(folder, path), std::nullopt);
  auto third = appender.append({sampleNumber(3)}, t0 + std::chrono::seconds(4));
  EXPECT_TRUE(third.written);
  EXPECT_EQ(third.unwrittenRows, 0u);
  // The three rows held back are written ahead of the new one, so the file keeps the order in
  // which rows were handed over.
  EXPECT_EQ(rollColumn(readAll(path)), (std::vector<int>{0, 1, 2, 3}));

  // A new streak of failures counts from its own start.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir(folder).removeRecursively());
  // The successful write ended the earlier streak, so this failure starts at zero and not at nine
  // seconds.
  EXPECT_EQ(appender.append({sampleNumber(4)}, t0 + std::chrono::seconds(9)).failingFor,
            LogFileAppender::Clock::duration::zero());
  EXPECT_EQ(appender.dropUnwritten(), 1u);
  ASSERT_EQ(writeLogHeader(folder, path), std::nullopt);
  // An append without rows succeeds once the file is back. The file then holds the header alone,
  // which proves that the dropped row was not kept for later.
  EXPECT_TRUE(appender.append({}, t0 + std::chrono::seconds(10)).written);
  EXPECT_EQ(readAll(path), csvHeader());
}

}  // namespace
}  // namespace zirn
