/*
 * Writes a log file's header, then its rows, opening and closing the file on each call. Rows first
 * become CSV text in unwritten_, and only the bytes the file took are removed from it, so a failed
 * append loses nothing until dropUnwritten gives the rest up.
 */
#include "logging/log_file_appender.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace zirn {

std::optional<QString> writeLogHeader(const QString& folder, const QString& path) {
  if (!QDir().mkpath(folder)) return QString("the folder %1 could not be created").arg(folder);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return path + ": " + file.errorString();
  const std::string& header = csvHeader();
  // The flush pushes out Qt's own buffer, so a write the system refuses shows here, while the
  // reason can still be returned.
  const bool written = file.write(header.data(), qint64(header.size())) == qint64(header.size()) && file.flush();
  if (!written) {
    const QString reason = path + ": " + file.errorString();
    file.close();
    return reason;
  }
  file.close();
  return std::nullopt;
}

LogFileAppender::Result LogFileAppender::append(const std::vector<LogSample>& rows, Clock::time_point now) {
  for (const LogSample& row : rows) appendCsvRow(unwritten_, time_text_, row);
  unwritten_rows_ += rows.size();
  Result result;
  if (unwritten_.empty()) return result;

  QFile file(path_);
  // Unbuffered, so the count written is what reached the file.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    const qint64 written = file.write(unwritten_.data(), qint64(unwritten_.size()));
    // What reached the file stays there; the rest follows it next time, so
    // a row cut by a full disk is completed rather than repeated.
    if (written > 0) unwritten_.erase(0, std::size_t(written));
    if (!unwritten_.empty()) result.reason = path_ + ": " + file.errorString();
    file.close();
  } else {
    result.reason = path_ + ": " + file.errorString();
  }
  if (unwritten_.empty()) {
    unwritten_rows_ = 0;
    failing_since_.reset();
    return result;
  }
  // Each row ends in one line feed, so a row cut midway still counts: when one and a half of three
  // rows were written, 2 remain.
  unwritten_rows_ = std::size_t(std::count(unwritten_.begin(), unwritten_.end(), '\n'));
  // Set by the first failure of a streak, for which failingFor is therefore 0; later failures
  // measure from the same moment.
  if (!failing_since_) failing_since_ = now;
  result.written = false;
  result.failingFor = now - *failing_since_;
  result.unwrittenRows = unwritten_rows_;
  return result;
}

std::size_t LogFileAppender::dropUnwritten() {
  const std::size_t dropped = unwritten_rows_;
  unwritten_.clear();
  unwritten_rows_ = 0;
  failing_since_.reset();
  return dropped;
}

}  // namespace zirn
