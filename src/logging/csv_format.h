#pragma once
// The texts of a CSV log: its file name and its rows.

#include "logging/log_sample.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zirn {

// "yyyy-MM-dd kk.mm.ss" in the time's own (local) zone; the hour runs 01 to
// 24, so 00:30:15 is written 24.30.15 on the same date.
QString fileTimestamp(const QDateTime& local_time);

// A field as CSV writes it: quoted, with inner quotes doubled, only when it
// holds a comma, a quote, a carriage return or a line feed.
std::string csvField(std::string_view text);

// The header line, "\r\n" included.
const std::string& csvHeader();

// The date and time of a row, in local time, "yyyy-MM-dd HH:mm:ss.zzz" with
// three more digits for the microseconds only when they are not zero.
// Remembers the text of the last whole second: rows come in time order.
class RowTimeText {
 public:
  void append(std::string& out, std::chrono::system_clock::time_point time);

 private:
  std::int64_t second_ = INT64_MIN;
  std::string second_text_;
};

// One row, "\r\n" included, appended to out.
void appendCsvRow(std::string& out, RowTimeText& time_text, const LogSample& sample);

// The device part of a log file's name: the identity reply up to its first
// "\r", with every character that would change the path or that file systems
// refuse turned into "_", and a name of only dots turned into "_".
QString logFilePrefix(std::string_view identity_reply);

// folder + "/" + prefix + "(" + timestamp + ").csv"
QString logFilePath(const QString& folder, const QString& prefix, const QString& timestamp);

}  // namespace zirn
