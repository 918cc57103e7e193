#pragma once

#include <QListWidget>

#include <QColor>
#include <QStyleOptionViewItem>

#include <cstdint>
#include <optional>
#include <vector>

namespace zirn {

class ConsoleLineDelegate;

// The console lines, one row each, stacked from the bottom so the newest
// line sits at the bottom edge. It follows new lines while scrolled to the
// bottom; a reader who scrolled up keeps the same lines in view.
class ConsoleLogView : public QListWidget {
  Q_OBJECT
 public:
  explicit ConsoleLogView(QWidget* parent = nullptr);

  // keys[i] names lines[i] for as long as it stays in the log, so the rows a
  // reader is looking at can be found again after lines come and go.
  // jump_to_bottom starts over at the newest line (another list is shown).
  void showLines(const std::vector<QString>& lines, const std::vector<std::uint64_t>& keys, bool jump_to_bottom);

  bool atBottom() const;
  // The flat colour of the panel behind the rows, when it has one.
  std::optional<QColor> paper() const;

 protected:
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  ConsoleLineDelegate* delegate_ = nullptr;
  std::vector<std::uint64_t> keys_;
  // What new rows are measured with; set up once, as it takes a while.
  std::optional<QStyleOptionViewItem> row_option_;
  int top_padding_ = 0;
  // Scrolled to the newest line; stays so when a resize moves the bottom.
  bool following_ = true;
};

}  // namespace zirn
