#pragma once

#include "console/console_filter.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;

namespace zirn {

struct AppState;
class DeviceSession;
class ConsoleList;
class ConsoleLogView;
class MeasurementsBox;
class CommandEntry;

// The lower band of the home screen: the filtered console log and the
// latest values above, the command entry and the log filters below.
class ConsolePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 50;

  explicit ConsolePanel(DeviceSession& session, QWidget* parent = nullptr);

  // Brings every part up to date with AppState; cheap when nothing changed.
  void refresh();

 private:
  QWidget* buildLowerBar();
  void refreshLog();
  void submit(const QString& text);

  DeviceSession& session_;
  AppState& state_;
  QTimer refresh_timer_;
  ConsoleLogView* log_view_ = nullptr;
  MeasurementsBox* measurements_ = nullptr;
  CommandEntry* entry_ = nullptr;
  std::array<QCheckBox*, std::size(kConsoleFilters)> filter_boxes_{};
  QLabel* version_label_ = nullptr;
  // The lists the log view shows and their append counts when last drawn.
  std::vector<std::pair<const ConsoleList*, std::size_t>> shown_;
  // The rows last handed to the view, by key: a line keeps its text while it
  // stays in the log, so only new lines need converting.
  std::vector<QString> shown_lines_;
  std::vector<std::uint64_t> shown_keys_;
};

}  // namespace zirn
