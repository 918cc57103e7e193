#pragma once

#include "logging/log_file_appender.h"
#include "logging/log_sample.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zirn {

struct LoggingTiming {
  std::chrono::milliseconds batchInterval{100};
  std::size_t batchRows = 256;
  // A file that keeps refusing rows this long ends the logging run.
  std::chrono::milliseconds giveUpAfter{10000};
};

// CSV logging of samples: one file per run, one row per sample, in arrival
// order. Rows are gathered on the UI thread and appended in small batches on
// a writer thread of their own. UI thread only.
class CsvLogger : public QObject {
  Q_OBJECT
 public:
  explicit CsvLogger(QString log_folder, QObject* parent = nullptr, LoggingTiming timing = {});
  // A running log gets its last batch written.
  ~CsvLogger() override;

  // Starts a new file named after the identity reply and the time; a run
  // already going is ended first, as by end(). When the folder or the header
  // cannot be written, returns the reason and logging stays off.
  std::optional<QString> start(std::string_view identity_reply);
  std::optional<QString> start(std::string_view identity_reply, const QDateTime& local_now);
  // Writes the last batch; then the file counts as the recent one.
  void end();

  // One complete sample instant; ignored while logging is off.
  void appendSample(const LogSample& sample);
  // Decoded sample instants, in order: one row each while logging is on.
  void appendSamples(const std::vector<Sample>& samples);
  // Rows after this carry the given attitude until a sample brings another.
  void carryAttitude(double roll, double pitch, double yaw) { rows_.carryAttitude(roll, pitch, yaw); }

  bool isActive() const { return active_; }
  bool recentFileAvailable() const { return recent_available_; }
  // The file of the current or last run; before any run, the name an empty
  // prefix and time stamp make in the log folder.
  QString currentFilePath() const { return path_.isEmpty() ? logFilePath(folder_, "", "") : path_; }
  const QString& logFolder() const { return folder_; }
  void setLogFolder(const QString& folder) { folder_ = folder; }

 signals:
  // A line for the console's error list, without its "E > " and with its "\r\n".
  void errorLine(const QString& text);
  // Logging went on or off (also when the logger stopped it after failures).
  void activeChanged(bool active);

 private:
  void sendBatch();
  void batchWritten(const std::shared_ptr<LogFileAppender>& appender, const LogFileAppender::Result& result);
  // Waits for the writer and writes what is left on this thread.
  void finishRun();
  void reportFailure();
  void reportLostRows(std::size_t rows);

  QString folder_;
  LoggingTiming timing_;
  bool active_ = false;
  bool recent_available_ = false;
  QString path_;
  std::vector<LogSample> pending_;
  LogRowBuilder rows_;
  std::shared_ptr<LogFileAppender> appender_;
  bool retrying_ = false;
  bool failure_reported_ = false;
  QTimer batch_timer_;
  QThreadPool writer_;
};

}  // namespace zirn
