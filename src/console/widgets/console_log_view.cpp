#include "console/widgets/console_log_view.h"

#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace zirn {

ConsoleLogView::ConsoleLogView(QWidget* parent) : QListWidget(parent) {
  setObjectName("console_log_view");
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextElideMode(Qt::ElideNone);
  QFont f = font();
  f.setPixelSize(10);
  setFont(f);
  // The grey of the panel shows through; only the text is drawn.
  setStyleSheet("QListWidget { background: transparent; color: black; }");
  viewport()->setAutoFillBackground(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { following_ = atBottom(); });
}

bool ConsoleLogView::atBottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void ConsoleLogView::showLines(const std::vector<QString>& lines, const std::vector<std::uint64_t>& keys,
                               bool jump_to_bottom) {
  const bool follow = jump_to_bottom || following_;
  std::optional<std::uint64_t> anchor;
  int anchor_top = 0;
  if (!follow) {
    const QModelIndex top = indexAt(QPoint(1, 1));
    if (top.isValid() && std::size_t(top.row()) < keys_.size()) {
      anchor = keys_[std::size_t(top.row())];
      anchor_top = visualRect(top).top();
    }
  }

  const int wanted = int(lines.size());
  while (count() > wanted) delete takeItem(count() - 1);
  for (int i = 0; i < wanted; ++i) {
    const QString& text = lines[std::size_t(i)];
    if (i < count()) {
      if (item(i)->text() != text) item(i)->setText(text);
    } else {
      addItem(text);
    }
  }
  keys_ = keys;
  doItemsLayout();

  QScrollBar* bar = verticalScrollBar();
  if (follow) {
    following_ = true;
    bar->setValue(bar->maximum());
  } else if (anchor) {
    const auto it = std::find(keys_.begin(), keys_.end(), *anchor);
    if (it == keys_.end()) {
      bar->setValue(0);  // the line was dropped from the log: the oldest left is closest
    } else {
      const QRect now = visualRect(model()->index(int(it - keys_.begin()), 0));
      bar->setValue(bar->value() + now.top() - anchor_top);
    }
  }
}

void ConsoleLogView::updateGeometries() {
  QListWidget::updateGeometries();
  // Few lines sit at the bottom edge: pad the space above them.
  const int room = contentsRect().height() -
                   (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
  const int padding = std::max(0, room - contentsSize().height());
  if (padding != top_padding_) {
    top_padding_ = padding;
    setViewportMargins(0, padding, 0, 0);
  }
  if (following_) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace zirn
