/*
 * Turns log samples into CSV text and builds the names of the files that hold it. The header comes
 * from csvHeader() and each row from appendCsvRow(), which appends to the caller's string and
 * takes a RowTimeText to carry the formatted second from row to row. File names combine a cleaned
 * device reply with a timestamp.
 */
#include "logging/csv_format.h"

#include "text/number_text.h"

#include <array>
#include <cstdio>

namespace zirn {

QString fileTimestamp(const QDateTime& local_time) {
  const QDate date = local_time.date();
  const QTime time = local_time.time();
  // Midnight is written as hour 24 while the date stays that of the new day: 00:07:09 on 5 March
  // gives "03-05 24.07.09".
  const int hour = time.hour() == 0 ? 24 : time.hour();
  return QString("%1-%2-%3 %4.%5.%6")
      .arg(date.year(), 4, 10, QChar('0'))
      .arg(date.month(), 2, 10, QChar('0'))
      .arg(date.day(), 2, 10, QChar('0'))
      .arg(hour, 2, 10, QChar('0'))
      .arg(time.minute(), 2, 10, QChar('0'))
      .arg(time.second(), 2, 10, QChar('0'));
}

namespace {

bool needsQuotes(std::string_view text) { return text.find_first_of(",\"\r\n") != std::string_view::npos; }

void appendField(std::string& out, std::string_view text) {
  if (!needsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendDigits(std::string& out, long long value, int width) {
  // Room for seven characters; callers pass 0 to 999 with width 3.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%0*lld", width, value);
  out += buf;
}

}  // namespace

std::string csvField(std::string_view text) {
  std::string out;
  appendField(out, text);
  return out;
}

const std::string& csvHeader() {
  static const std::string header = [] {
    static constexpr std::array<std::string_view, 14> names = {
        "TimeandDate", "Roll", "Pitch", "Yaw",  "GyroX",  "GyroY",  "GyroZ",
        "MagX",        "MagY", "MagZ",  "AccelX", "AccelY", "AccelZ", "Temp"};
    std::string line;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) line += ',';
      appendField(line, names[i]);
    }
    return line + "\r\n";
  }();
  return header;
}

void RowTimeText::append(std::string& out, std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const long long micros = floor<microseconds>(time.time_since_epoch()).count();
  // Keeps the fraction from 0 to 999999 before the epoch too: -1 microsecond gives fraction 999999
  // and second -1.
  const long long fraction = ((micros % 1000000) + 1000000) % 1000000;
  const std::int64_t second = (micros - fraction) / 1000000;
  // Date formatting runs only when the second changes, so rows within one second reuse the text.
  if (second != second_) {
    second_ = second;
    second_text_ = QDateTime::fromSecsSinceEpoch(second).toString("yyyy-MM-dd HH:mm:ss").toStdString();
  }
  out += second_text_;
  out += '.';
  appendDigits(out, fraction / 1000, 3);
  // Microseconds appear only when present: ".250" or ".250007".
  if (fraction % 1000 != 0) appendDigits(out, fraction % 1000, 3);
}

void appendCsvRow(std::string& out, RowTimeText& time_text, const LogSample& s) {
  time_text.append(out, s.decodedAt);
  // This order must match the names in csvHeader().
  for (double value : {s.roll, s.pitch, s.yaw, s.gyroX, s.gyroY, s.gyroZ, s.magX, s.magY, s.magZ, s.accX, s.accY,
                       s.accZ, s.temperature}) {
    out += ',';
    appendField(out, numberText(value));
  }
  out += "\r\n";
}

QString logFilePrefix(std::string_view identity_reply) {
  QString name = QString::fromLatin1(identity_reply.substr(0, identity_reply.find('\r')));
  static const QString refused = "/\\:*?\"<>|";
  bool only_dots = !name.isEmpty();
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control || refused.contains(c)) c = '_';
    only_dots = only_dots && c == '.';
  }
  // A name such as ".." would mean a folder, so it becomes "_"; an empty name stays empty.
  return only_dots ? QString("_") : name;
}

QString logFilePath(const QString& folder, const QString& prefix, const QString& timestamp) {
  return folder + "/" + prefix + "(" + timestamp + ").csv";
}

}  // namespace zirn
