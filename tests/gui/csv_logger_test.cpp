// The logger with its writer thread and timers: files, batches, failures.
#include "csv_log_file.h"
#include "logging/csv_logger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zirn {
namespace {

using testing::readAll;
using testing::rollColumn;

using namespace std::chrono_literals;

// Passed with its line ending; the path expected in the first test holds the same text without it.
const std::string kIdentity = "$ID,ZIRN-Motion-T16,1.2,000123\r\n";
// An hour of 0, because file names and rows write it differently: the expected name says 24.30.15,
// the expected rows say 00:30:15.
const QDateTime kHalfPastMidnight(QDate(2024, 3, 1), QTime(0, 30, 15));

// Places a sample on 2024-03-01 in local time. The microseconds are added separately because QTime
// stops at milliseconds. Each channel has a different value, so two swapped columns would break
// the comparison of whole rows.
LogSample sampleAt(QTime time, long long micros, double roll) {
  LogSample s;
  s.decodedAt = std::chrono::system_clock::time_point(
                    std::chrono::milliseconds(QDateTime(QDate(2024, 3, 1), time).toMSecsSinceEpoch())) +
                std::chrono::microseconds(micros);
  s.roll = roll;
  s.pitch = -1.25;
  s.yaw = 9.81;
  s.gyroX = 1;
  s.gyroY = 2;
  s.gyroZ = 3;
  s.magX = 4;
  s.magY = 5;
  s.magZ = 6;
  s.accX = 7;
  s.accY = 8;
  s.accZ = 9;
  s.temperature = 36.5;
  return s;
}

// The number i is both the microsecond and the roll, so every row tells which sample it came from.
// Comparing the roll column with a list then catches lost, doubled and reordered rows at once.
LogSample numbered(int i) { return sampleAt(QTime(14, 5, 7), i, i); }

// The rolls expected after samples 0 to n - 1: upTo(3) gives 0, 1, 2.
std::vector<int> upTo(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}

QStringList lines(const QSignalSpy& spy) {
  QStringList texts;
  for (const QList<QVariant>& call : spy) texts << call.at(0).toString();
  return texts;
}

// Nothing here creates the folder, so start has to succeed while it does not exist yet. The order
// of the members matters: folder reads root's path while it is being initialised.
class CsvLoggerTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  QString folder = root.path() + "/ZIRN Device Manager";
};

TEST_F(CsvLoggerTest, StartTwoSamplesEndGiveTheHeaderAndTwoRows) {
  CsvLogger logger(folder);
  ASSERT_EQ(logger.start(kIdentity, kHalfPastMidnight), std::nullopt);
  EXPECT_TRUE(logger.isActive());
  const QString path = folder + "/$ID,ZIRN-Motion-T16,1.2,000123(2024-03-01 24.30.15).csv";
  EXPECT_EQ(logger.currentFilePath(), path);
  // Read before any sample is appended, so the header must be in the file by the time start
  // returns.
  EXPECT_EQ(readAll(path), "TimeandDate,Roll,Pitch,Yaw,GyroX,GyroY,GyroZ,MagX,MagY,MagZ,AccelX,AccelY,AccelZ,Temp\r\n");

  // 250000 µs is a whole number of milliseconds and is expected as .250; the next sample's 250316
  // µs needs all six digits, .250316.
  logger.appendSample(sampleAt(QTime(0, 30, 15), 250000, 0.5));
  logger.appendSample(sampleAt(QTime(0, 30, 15), 250316, -0.5));
  logger.end();
  EXPECT_FALSE(logger.isActive());
  EXPECT_TRUE(logger.recentFileAvailable());
  // No wait before this read: end must not return until the rows are in the file.
  EXPECT_EQ(readAll(path),
            "TimeandDate,Roll,Pitch,Yaw,GyroX,GyroY,GyroZ,MagX,MagY,MagZ,AccelX,AccelY,AccelZ,Temp\r\n"
            "2024-03-01 00:30:15.250,0.5,-1.25,9.81,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,36.5\r\n"
            "2024-03-01 00:30:15.250316,-0.5,-1.25,9.81,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,36.5\r\n");
}

// An empty identity leaves nothing before the parenthesis. The afternoon hour also shows that 14
// is written unchanged, unlike the midnight hour.
TEST_F(CsvLoggerTest, WithoutASensorTheFileIsNamedByTheTimeAlone) {
  CsvLogger logger(folder);
  ASSERT_EQ(logger.start("", QDateTime(QDate(2024, 3, 1), QTime(14, 5, 7))), std::nullopt);
  logger.end();
  EXPECT_EQ(logger.currentFilePath(), folder + "/(2024-03-01 14.05.07).csv");
  EXPECT_TRUE(QFile::exists(logger.currentFilePath()));
}

TEST_F(CsvLoggerTest, SamplesOutsideALogRunAreIgnored) {
  CsvLogger logger(folder);
  // Neither this sample nor number 2, appended after end, may turn up; the file has to hold roll 1
  // alone.
  logger.appendSample(numbered(0));
  ASSERT_EQ(logger.start(kIdentity), std::nullopt);
  logger.appendSample(numbered(1));
  logger.end();
  logger.appendSample(numbered(2));
  // Gives a wrongly accepted sample time to reach the file before it is read.
  QTest::qWait(50);
  EXPECT_EQ(rollColumn(readAll(logger.currentFilePath())), std::vector<int>{1});
}

TEST_F(CsvLoggerTest, BatchesReachTheFileInArrivalOrderWhileLoggingRuns) {
  // A batch goes out at 7 rows or after 20 ms. The 73 samples below make 10 × 7 = 70 rows in full
  // batches and leave 3 for the timer. The 10 s failure limit plays no part.
  CsvLogger logger(folder, nullptr, LoggingTiming{20ms, 7, 10s});
  ASSERT_EQ(logger.start(kIdentity), std::nullopt);
  const QString path = logger.currentFilePath();
  // Ten full batches go out at once; the rest waits for the batch timer.
  for (int i = 0; i < 73; ++i) logger.appendSample(numbered(i));
  // qWaitFor keeps the event loop running while it reads the file again and again; a plain sleep
  // would hold up this thread's events.
  EXPECT_TRUE(QTest::qWaitFor([&] { return rollColumn(readAll(path)).size() == 73; }));
  EXPECT_EQ(rollColumn(readAll(path)), upTo(73));
  for (int i = 73; i < 150; ++i) {
    logger.appendSample(numbered(i));
    // A pause at 80, 90 and so on up to 140 lets events run between the appends, so timed batches
    // can fall among the full ones.
    if (i % 10 == 0) QTest::qWait(3);
  }
  // End writes what is still gathered, before it returns.
  logger.end();
  EXPECT_EQ(rollColumn(readAll(path)), upTo(150));
}

TEST_F(CsvLoggerTest, DestroyingTheLoggerWhileLoggingWritesTheLastBatch) {
  // Declared outside the block because the logger is gone when the file is read. There is no call
  // to end, so the destructor alone has to bring out the rows still gathered.
  QString path;
  {
    CsvLogger logger(folder);
    ASSERT_EQ(logger.start(kIdentity), std::nullopt);
    path = logger.currentFilePath();
    for (int i = 0; i < 300; ++i) logger.appendSample(numbered(i));
  }
  EXPECT_EQ(rollColumn(readAll(path)), upTo(300));
}

TEST_F(CsvLoggerTest, StartingAgainEndsTheRunningFileAndBeginsANewOne) {
  CsvLogger logger(folder);
  // The two starts are given times one second apart, so that the file names differ.
  ASSERT_EQ(logger.start(kIdentity, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 7))), std::nullopt);
  const QString first = logger.currentFilePath();
  logger.appendSample(numbered(1));
  ASSERT_EQ(logger.start(kIdentity, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 8))), std::nullopt);
  EXPECT_NE(logger.currentFilePath(), first);
  // The finished first file does not count while the second run is going on; the flag is expected
  // to rise again only when a run ends.
  EXPECT_FALSE(logger.recentFileAvailable());
  logger.appendSample(numbered(2));
  logger.end();
  EXPECT_EQ(rollColumn(readAll(first)), std::vector<int>{1});
  EXPECT_EQ(rollColumn(readAll(logger.currentFilePath())), std::vector<int>{2});
}

TEST_F(CsvLoggerTest, AFailedStartNamesTheReasonAndChangesNothing) {
  CsvLogger logger(folder);
  ASSERT_EQ(logger.start(kIdentity, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 7))), std::nullopt);
  logger.end();
  const QString recent = logger.currentFilePath();

  QFile blocker(root.path() + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Created after the first run, so that run's own changes are not counted and a failed start must
  // leave the count at 0.
  QSignalSpy active(&logger, &CsvLogger::activeChanged);
  // A folder below a regular file, a regular file in the folder's place, and a file system that
  // takes no new files. None relies on permission bits, which would not stop a test run as root.
  for (const QString& unwritable : {root.path() + "/file/logs", root.path() + "/file", QString("/proc")}) {
    logger.setLogFolder(unwritable);
    const auto reason = logger.start(kIdentity);
    ASSERT_TRUE(reason.has_value()) << unwritable.toStdString();
    EXPECT_FALSE(reason->isEmpty());
    EXPECT_FALSE(logger.isActive());
    EXPECT_TRUE(logger.recentFileAvailable());
    EXPECT_EQ(logger.currentFilePath(), recent);
  }
  EXPECT_EQ(active.count(), 0);
}

TEST_F(CsvLoggerTest, AFailedAppendIsReportedOnceAndItsRowsAreWrittenWhenTheFileCanBeAgain) {
  CsvLogger logger(folder, nullptr, LoggingTiming{10ms, 4, 10s});
  QSignalSpy errors(&logger, &CsvLogger::errorLine);
  ASSERT_EQ(logger.start(kIdentity), std::nullopt);
  const QString path = logger.currentFilePath();
  // Exactly one batch of 4, so four rows are known to be on disk before the folder disappears.
  for (int i = 0; i < 4; ++i) logger.appendSample(numbered(i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rollColumn(readAll(path)).size() == 4; }));

  // The folder goes away under the running log (a disk unplugged): rows
  // cannot be written.
  const QString away = root.path() + "/away";
  // On Linux an open handle would follow the rename and go on writing, so the error awaited below
  // needs the logger to look the file up by its path again.
  ASSERT_TRUE(QDir().rename(folder, away));
  // Sixteen rows are four batches, yet all their failures together may give only one message.
  for (int i = 4; i < 20; ++i) logger.appendSample(numbered(i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }));
  QTest::qWait(100);  // several retries
  EXPECT_EQ(lines(errors), QStringList{"Logging Error.\r\n"});
  EXPECT_TRUE(logger.isActive());

  // It comes back; the kept rows go first, in order, then the new ones.
  ASSERT_TRUE(QDir().rename(away, folder));
  for (int i = 20; i < 24; ++i) logger.appendSample(numbered(i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rollColumn(readAll(path)).size() == 24; }));
  logger.end();
  EXPECT_EQ(rollColumn(readAll(path)), upTo(24));
  EXPECT_EQ(lines(errors), QStringList{"Logging Error.\r\n"});

  // The next run reports its own first failure again.
  ASSERT_EQ(logger.start(kIdentity, QDateTime(QDate(2024, 3, 1), QTime(14, 5, 7))), std::nullopt);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  logger.appendSample(numbered(1));
  // The spy still holds the first run's message, so a count of 2 means one new report.
  ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 2; }));
  EXPECT_EQ(lines(errors).back(), "Logging Error.\r\n");
}

TEST_F(CsvLoggerTest, FailuresLastingTheLimitStopLoggingAndSaySo) {
  // Five samples never fill a batch of 256, so the 10 ms timer has to send them. The limit of 200
  // ms appears in the message as 0.2 s.
  CsvLogger logger(folder, nullptr, LoggingTiming{10ms, 256, 200ms});
  QSignalSpy errors(&logger, &CsvLogger::errorLine);
  QSignalSpy active(&logger, &CsvLogger::activeChanged);
  ASSERT_EQ(logger.start(kIdentity), std::nullopt);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  for (int i = 0; i < 5; ++i) logger.appendSample(numbered(i));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !logger.isActive(); }, 3000));
  EXPECT_EQ(lines(errors), (QStringList{"Logging Error.\r\n",
                                        "Logging stopped: the log file could not be written for 0.2 s.\r\n",
                                        "5 rows could not be written to the log file.\r\n"}));
  // One change to active from start and one to inactive from the stop; the second is the one
  // looked at next.
  ASSERT_EQ(active.count(), 2);
  EXPECT_FALSE(active.at(1).at(0).toBool());
  // Rows after the stop are not kept.
  logger.appendSample(numbered(6));
  // A row kept after the stop would fail in the missing folder and could add a fourth message.
  QTest::qWait(50);
  EXPECT_EQ(errors.count(), 3);
}

TEST_F(CsvLoggerTest, EndWhileTheFileCannotBeWrittenReportsTheRowsLost) {
  CsvLogger logger(folder);
  QSignalSpy errors(&logger, &CsvLogger::errorLine);
  ASSERT_EQ(logger.start(kIdentity), std::nullopt);
  ASSERT_TRUE(QDir(folder).removeRecursively());
  logger.appendSample(numbered(0));
  logger.appendSample(numbered(1));
  logger.end();
  // Read without a wait: both messages must have been emitted by the time end returns.
  EXPECT_EQ(lines(errors),
            (QStringList{"Logging Error.\r\n", "2 rows could not be written to the log file.\r\n"}));
  // The flag follows the end of a run, not the file on disk, which went away with the folder.
  EXPECT_TRUE(logger.recentFileAvailable());
}

}  // namespace
}  // namespace zirn
