#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QToolButton;

namespace zirn {

class CsvLogger;

// Glyphs of the Material Design icon font for the four buttons.
namespace logging_glyph {
inline constexpr char16_t start = 0xe061;        // fiber_manual_record
inline constexpr char16_t end = 0xe047;          // stop
inline constexpr char16_t recentFile = 0xeaf3;   // file_open
inline constexpr char16_t logFolder = 0xe2c8;    // folder_open
}  // namespace logging_glyph

// "Logging": Start, End, Open Recent File and Open Log Folder. The buttons
// are always enabled; Start's and End's icon colours show whether a log runs.
class LoggingGroup : public QWidget {
  Q_OBJECT
 public:
  // identity_reply and log_folder are read at each press: the sensor may
  // change between runs.
  LoggingGroup(CsvLogger& logger, std::function<std::string()> identity_reply,
               std::function<QString()> log_folder, QWidget* parent = nullptr);

 private:
  void startLogging();
  void openRecentFile();
  void openLogFolder();
  void refreshColours();

  CsvLogger& logger_;
  std::function<std::string()> identity_reply_;
  std::function<QString()> log_folder_;
  QToolButton* start_;
  QToolButton* end_;
};

}  // namespace zirn
