/*
 * Polls AppState on a timer to keep the console band current: refresh() updates the log rows, the
 * measurements, the filter ticks and the version text. Input flows the other way: a ticked filter
 * changes the state and refreshes at once, edits in the command entry are copied to the state, and
 * a submitted command goes to the session. The log is compared by key with the rows last shown, so
 * lines already converted are reused.
 */
#include "console/widgets/console_panel.h"

#include "look/theme.h"
#include "connection/device_session.h"
#include "console/typed_command.h"
#include "console/widgets/command_entry.h"
#include "console/widgets/console_log_view.h"
#include "console/widgets/measurements_box.h"
#include "text/byte_text.h"
#include "state/app_state.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zirn {

namespace {
constexpr int kLowerBarHeight = 34;

// Both arrays are read with the index of kConsoleFilters, so they need an entry for each of its
// filters, in the same order.
const char* const kFilterLabels[] = {"All Data  ", "Sent  ", "Received  ", "Warning  ", "Error  "};
const char* const kFilterNames[] = {"console_show_all", "console_show_sent", "console_show_received",
                                    "console_show_warning", "console_show_error"};

void fillBackground(QWidget* w, Colour colour) {
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, qcolour(colour));
  w->setPalette(p);
}

// Lines end in "\r\n" in the log; a row shows the text without it.
QString rowText(const std::string& line) {
  QString text = latin1Text(line);
  // Every '\r' goes, wherever it stands, but only trailing '\n's do: "a\r\nb\r\n" becomes "a\nb".
  text.remove(QLatin1Char('\r'));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}
}  // namespace

ConsolePanel::ConsolePanel(DeviceSession& session, QWidget* parent)
    : QWidget(parent), session_(session), state_(session.state) {
  setObjectName("console_panel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* upper = new QWidget(this);
  upper->setObjectName("console_upper_area");
  fillBackground(upper, colours::grey400);
  auto* upper_row = new QHBoxLayout(upper);
  upper_row->setContentsMargins(0, 0, 0, 0);
  upper_row->setSpacing(0);
  log_view_ = new ConsoleLogView(upper);
  measurements_ = new MeasurementsBox(state_, upper);
  upper_row->addWidget(log_view_, 1);
  upper_row->addWidget(measurements_);
  column->addWidget(upper, 1);
  column->addWidget(buildLowerBar());

  // refresh() uses the boxes and the version label, so it must come after buildLowerBar(). This
  // first call also ticks the box of the filter shown.
  refresh();
  refresh_timer_.setObjectName("console_refresh_timer");
  // Parenting a member is sound here: members are destroyed before the QWidget base deletes its
  // children, and the timer leaves the child list as it goes.
  refresh_timer_.setParent(this);
  connect(&refresh_timer_, &QTimer::timeout, this, &ConsolePanel::refresh);
  refresh_timer_.start(kRefreshMs);
}

QWidget* ConsolePanel::buildLowerBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("console_lower_bar");
  bar->setFixedHeight(kLowerBarHeight);
  fillBackground(bar, colours::white);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  entry_ = new CommandEntry(bar);
  entry_->setFixedHeight(kLowerBarHeight);
  connect(entry_, &CommandEntry::submitted, this, &ConsolePanel::submit);
  connect(entry_, &QLineEdit::textChanged, this,
          [this](const QString& text) { state_.serial_command_sender_controller = wireBytes(text); });
  row->addWidget(entry_, 2);

  auto* filters = new QWidget(bar);
  filters->setObjectName("console_filter_bar");
  auto* filter_row = new QHBoxLayout(filters);
  filter_row->setContentsMargins(8, 0, 0, 0);
  filter_row->setSpacing(4);
  for (std::size_t i = 0; i < filter_boxes_.size(); ++i) {
    auto* box = new QCheckBox(kFilterLabels[i], filters);
    box->setObjectName(kFilterNames[i]);
    // Reached by Tab, but a click leaves the focus in the command entry.
    box->setFocusPolicy(Qt::TabFocus);
    const ConsoleFilter filter = kConsoleFilters[i];
    // Any change of the box (a click, a key, an assistive tool's toggle)
    // selects its list; the box of the list shown cannot be cleared, since
    // one list is always shown.
    connect(box, &QCheckBox::toggled, this, [this, box, filter](bool ticked) {
      if (ticked) {
        chooseConsoleFilter(state_, filter);
        refresh();
      } else if (consoleFilterShown(state_, filter)) {
        box->setChecked(true);
      }
    });
    filter_boxes_[i] = box;
    filter_row->addWidget(box);
  }
  filter_row->addStretch(1);

  auto* divider = new QWidget(filters);
  divider->setObjectName("console_filter_divider");
  divider->setFixedSize(1, 31);
  fillBackground(divider, ZIRN_color);
  filter_row->addWidget(divider);

  // The update check puts its button in here.
  auto* update_place = new QWidget(filters);
  update_place->setObjectName("check_for_updates_button_place");
  auto* place_layout = new QHBoxLayout(update_place);
  place_layout->setContentsMargins(0, 0, 0, 0);
  filter_row->addWidget(update_place);

  version_label_ = new QLabel(filters);
  version_label_->setObjectName("app_version_label");
  version_label_->setTextFormat(Qt::PlainText);
  filter_row->addWidget(version_label_);

  row->addWidget(filters, 3);
  return bar;
}

void ConsolePanel::refresh() {
  refreshLog();
  measurements_->refresh();
  for (std::size_t i = 0; i < filter_boxes_.size(); ++i) {
    const bool shown = consoleFilterShown(state_, kConsoleFilters[i]);
    // setChecked() emits toggled, so ticking a box here runs the handler from buildLowerBar(),
    // which chooses the same filter again and calls refresh() once more. That nested call finds
    // this box already ticked, so the recursion ends. Unticking a box whose filter is no longer
    // shown does nothing further.
    if (filter_boxes_[i]->isChecked() != shown) filter_boxes_[i]->setChecked(shown);
  }
  const QString version = " v" + QString::fromStdString(state_.app_version_label) + " ";
  if (version_label_->text() != version) version_label_->setText(version);
}

void ConsolePanel::refreshLog() {
  std::vector<std::pair<const ConsoleList*, std::size_t>> now;
  for (const ConsoleList* list : shownConsoleLists(state_)) now.emplace_back(list, list->appends());
  // Append counts are compared rather than sizes, because a list that drops one old line for each
  // new one keeps its size while its content changes.
  if (now == shown_) return;
  const bool other_lists = !std::equal(now.begin(), now.end(), shown_.begin(), shown_.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; });
  shown_ = std::move(now);

  if (other_lists) {
    shown_lines_.clear();
    shown_keys_.clear();
  }
  std::vector<QString> lines;
  std::vector<std::uint64_t> keys;
  // Keys rise through the rows, so the rows kept from last time are found in one pass.
  std::size_t previous = 0;
  for (std::size_t l = 0; l < shown_.size(); ++l) {
    // With 1200 appends and 1000 lines held, first is 201 and the last line is number 1200.
    const auto& [list, appends] = shown_[l];
    // Line i of a list with n lines after a appends was its (a - n + i)-th line.
    const std::uint64_t first = appends + 1 - list->size();
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::uint64_t key = (std::uint64_t(l) << 48) | (first + i);
      while (previous < shown_keys_.size() && shown_keys_[previous] < key) ++previous;
      // With old keys 5, 6, 7 and new keys 6, 7, 8, the scan skips 5, reuses the text of 6 and 7,
      // then runs off the end and converts 8.
      const bool kept = previous < shown_keys_.size() && shown_keys_[previous] == key;
      lines.push_back(kept ? shown_lines_[previous] : rowText((*list)[i]));
      keys.push_back(key);
    }
  }
  log_view_->showLines(lines, keys, other_lists);
  shown_lines_ = std::move(lines);
  shown_keys_ = std::move(keys);
}

void ConsolePanel::submit(const QString& text) {
  submitTypedCommand(session_, wireBytes(text));
}

}  // namespace zirn
