#pragma once

#include "logging/csv_format.h"
#include "logging/log_sample.h"

#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zirn {

// Creates the folder when missing and writes the header to path, replacing
// any file there. The reason when that fails.
std::optional<QString> writeLogHeader(const QString& folder, const QString& path);

// Appends rows to one log file. Each append opens, writes and closes the
// file; rows that could not be written are kept and go first next time, so
// the file keeps arrival order. Used by one thread at a time.
class LogFileAppender {
 public:
  using Clock = std::chrono::steady_clock;

  struct Result {
    bool written = true;            // nothing is left over
    QString reason;                 // why the file could not be written
    Clock::duration failingFor{};   // since the first failed append of this streak
    std::size_t unwrittenRows = 0;  // kept for the next try
  };

  explicit LogFileAppender(QString path) : path_(std::move(path)) {}

  Result append(const std::vector<LogSample>& rows, Clock::time_point now);
  // Gives up the rows kept for a next try; returns how many they were.
  std::size_t dropUnwritten();

  const QString& path() const { return path_; }

 private:
  QString path_;
  RowTimeText time_text_;
  std::string unwritten_;
  std::size_t unwritten_rows_ = 0;
  std::optional<Clock::time_point> failing_since_;
};

}  // namespace zirn
