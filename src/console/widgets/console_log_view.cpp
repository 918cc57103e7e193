#include "console/widgets/console_log_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QImage>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace zirn {


// Draws a line of printable ASCII from a table of character advances, and
// only the part of it inside the viewport: at the sensor's full rate the
// lines run to thousands of characters and change every refresh, and a full
// text layout of each would cost more than everything else the application
// does. Other lines take the usual way.
//
// A row's size is measured once, when its line arrives, and kept as the
// row's size hint, so laying the rows out again costs nothing per
// character. The part of a row on screen is drawn once and kept while the
// row and the horizontal scroll stay.
class ConsoleLineDelegate : public QStyledItemDelegate {
 public:
  explicit ConsoleLineDelegate(QListWidget* view) : QStyledItemDelegate(view), view_(view) {}

  // The size of a row showing `text`; invalid for text drawn the usual way.
  QSize rowSize(const QStyleOptionViewItem& option, const QString& text) const {
    prepare(option);
    // Measured and checked in one pass: the lines are long.
    double width = 0;
    for (QChar c : text) {
      if (!plainAscii(c)) return {};
      width += advance_[c.unicode()];
    }
    return {int(std::ceil(width)) + 2 * margin_, height_};
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (const QVariant kept = index.data(Qt::SizeHintRole); kept.isValid()) return kept.toSize();
    const QSize size = rowSize(option, index.data(Qt::DisplayRole).toString());
    return size.isValid() ? size : QStyledItemDelegate::sizeHint(option, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    // A row measured on arrival is plain text.
    if (!index.data(Qt::SizeHintRole).isValid() && !plainAscii(text))
      return QStyledItemDelegate::paint(painter, option, index);
    prepare(option);
    const double left = option.rect.left() + margin_;
    const QRect visible = view_->viewport()->rect();
    // First and one past the last character that reach into the viewport.
    qsizetype first = 0;
    double x = left;
    while (first < text.size() && x + advance_[text[first].unicode()] < visible.left())
      x += advance_[text[first++].unicode()];
    qsizetype last = first;
    double end = x;
    while (last < text.size() && end <= visible.right()) end += advance_[text[last++].unicode()];
    if (first == last) return;
    const double baseline = (option.rect.height() - line_height_) / 2 + ascent_;
    const QColor ink = option.palette.color(QPalette::Text);
    // The panel behind the transparent view is one flat colour: a row drawn
    // once onto it is blitted while it stays, instead of blending each glyph
    // of some hundred characters on every refresh.
    const QWidget* behind = view_->parentWidget();
    if (!behind || !behind->autoFillBackground()) {
      painter->save();
      painter->setFont(option.font);
      painter->setPen(ink);
      painter->drawText(QPointF(x, option.rect.top() + baseline), text.mid(first, last - first));
      painter->restore();
      return;
    }
    const QColor paper = behind->palette().color(behind->backgroundRole());
    const double left_px = std::floor(x);
    const QImage& image = shownPart(text, first, last, x - left_px, end - left_px, option.rect.height(), baseline,
                                    ink, paper, painter->device()->devicePixelRatio());
    painter->drawImage(QPointF(left_px, option.rect.top()), image);
  }

 private:
  static bool plainAscii(QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; }
  static bool plainAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return plainAscii(c); });
  }

  // Characters first to last of `text` drawn on `paper`, starting `offset`
  // into an image `width` wide. A row's text is shared with its item, so its
  // address names it for as long as the entry holds it.
  const QImage& shownPart(const QString& text, qsizetype first, qsizetype last, double offset, double width,
                          int height, double baseline, const QColor& ink, const QColor& paper, qreal ratio) const {
    ++paints_;
    Shown& shown = shown_[text.constData()];
    if (shown.text.constData() != text.constData() || shown.text.size() != text.size() || shown.first != first ||
        shown.last != last || shown.offset != offset || shown.image.height() != int(height * ratio) ||
        shown.ink != ink || shown.paper != paper || shown.image.devicePixelRatio() != ratio) {
      shown.text = text;
      shown.first = first;
      shown.last = last;
      shown.offset = offset;
      shown.ink = ink;
      shown.paper = paper;
      shown.image = QImage(int(std::ceil(width * ratio)) + 1, int(height * ratio), QImage::Format_RGB32);
      shown.image.setDevicePixelRatio(ratio);
      shown.image.fill(paper);
      QPainter row(&shown.image);
      row.setFont(font_);
      row.setPen(ink);
      row.drawText(QPointF(offset, baseline), text.mid(first, last - first));
    }
    shown.painted = paints_;
    // Rows that left the view hand their text and image back.
    if (shown_.size() > kKeptRows) {
      for (auto it = shown_.begin(); it != shown_.end();)
        it = paints_ - it->second.painted > kKeptRows ? shown_.erase(it) : std::next(it);
    }
    return shown.image;
  }

  // The advances, row height and text margin the usual drawing gives, for the view's font.
  void prepare(const QStyleOptionViewItem& option) const {
    if (prepared_ && option.font == font_) return;
    prepared_ = true;
    font_ = option.font;
    shown_.clear();
    const QFontMetricsF metrics(font_);
    line_height_ = metrics.height();
    ascent_ = metrics.ascent();
    for (char16_t c = 0x20; c < 0x7f; ++c) advance_[c] = metrics.horizontalAdvance(QChar(c));
    QStyleOptionViewItem sample = option;
    sample.text = QStringLiteral("0");
    sample.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = view_;
    height_ = widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget).height();
    margin_ = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  }

  struct Shown {
    QString text;
    qsizetype first = 0;
    qsizetype last = 0;
    double offset = 0;
    QColor ink;
    QColor paper;
    QImage image;
    std::uint64_t painted = 0;
  };
  // Row pictures painted within the last this many row paints stay: about
  // two refreshes of a full view, some 6 MB at most.
  static constexpr std::size_t kKeptRows = 64;

  QListWidget* view_;
  mutable std::unordered_map<const QChar*, Shown> shown_;
  mutable std::uint64_t paints_ = 0;
  mutable double line_height_ = 0;
  mutable double ascent_ = 0;
  mutable bool prepared_ = false;
  mutable QFont font_;
  mutable std::array<double, 0x80> advance_{};
  mutable int height_ = 0;
  mutable int margin_ = 0;
};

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
  delegate_ = new ConsoleLineDelegate(this);
  setItemDelegate(delegate_);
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

  // Lines that scrolled out of the log at the top leave with their rows; the
  // rows of the lines that stay keep their texts.
  if (!keys.empty()) {
    const auto kept = std::find(keys_.begin(), keys_.end(), keys.front());
    const std::size_t dropped = std::size_t(kept - keys_.begin());
    if (dropped > 0 && kept != keys_.end() && keys_.size() - dropped <= keys.size() &&
        std::equal(kept, keys_.end(), keys.begin())) {
      for (std::size_t i = 0; i < dropped; ++i) delete takeItem(0);
      keys_.erase(keys_.begin(), kept);
    }
  }
  const int wanted = int(lines.size());
  while (count() > wanted) delete takeItem(count() - 1);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (int i = 0; i < wanted; ++i) {
    const QString& text = lines[std::size_t(i)];
    if (i < count()) {
      // Within one list a key always names the same line.
      const bool same_line = !jump_to_bottom && std::size_t(i) < keys_.size() && keys_[std::size_t(i)] == keys[std::size_t(i)];
      if (!same_line && item(i)->text() != text) {
        item(i)->setText(text);
        item(i)->setSizeHint(delegate_->rowSize(option, text));
      }
    } else {
      auto* row = new QListWidgetItem(text);
      row->setSizeHint(delegate_->rowSize(option, text));
      addItem(row);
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
