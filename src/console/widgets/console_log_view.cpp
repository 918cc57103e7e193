#include "console/widgets/console_log_view.h"

#include "look/pair_kerning.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

namespace zirn {


// Draws a row of printable ASCII from a table of character advances, and
// only the part of it inside the viewport: at the sensor's full rate the
// lines run to thousands of characters and change every refresh, and a full
// text layout of each would cost more than everything else the application
// does. A row may hold several such lines (a text sample of two outputs);
// other rows take the usual way.
//
// The glyphs are placed as the shaper places them, from once-shaped pairs
// of characters, without running the shaper per row.
//
// A row's size is measured once, when its line arrives, and kept as the
// row's size hint, so laying the rows out again costs nothing per
// character. The part of a row on screen is drawn once and kept while the
// row and the horizontal scroll stay.
class ConsoleLineDelegate : public QStyledItemDelegate {
 public:
  explicit ConsoleLineDelegate(ConsoleLogView* view) : QStyledItemDelegate(view), view_(view) {}

  // The size of a row showing `text`; invalid for text drawn the usual way.
  QSize rowSize(const QStyleOptionViewItem& option, const QString& text) const {
    prepare(option);
    double widest = 0;
    int lines = 0;
    for (qsizetype start = 0; start <= text.size(); ++lines) {
      qsizetype stop = text.indexOf(QLatin1Char('\n'), start);
      if (stop < 0) stop = text.size();
      const std::optional<double> width = kerning_->width(QStringView(text).sliced(start, stop - start));
      if (!width) return {};
      widest = std::max(widest, *width);
      start = stop + 1;
    }
    return {int(std::ceil(widest)) + 2 * margin_, rowHeight(option, lines)};
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (const QVariant kept = index.data(Qt::SizeHintRole); kept.isValid()) return kept.toSize();
    const QSize size = rowSize(option, index.data(Qt::DisplayRole).toString());
    return size.isValid() ? size : QStyledItemDelegate::sizeHint(option, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data(Qt::DisplayRole).toString();
    // A row measured on arrival is plain text.
    if (!index.data(Qt::SizeHintRole).isValid() && !rowSize(option, text).isValid())
      return QStyledItemDelegate::paint(painter, option, index);
    prepare(option);
    const double left = option.rect.left() + margin_;
    const QRect visible = view_->viewport()->rect();
    // Per line, the first and one past the last character that reach into the viewport.
    std::vector<Span> spans;
    qsizetype start = 0;
    int line_count = 0;
    double x = std::numeric_limits<double>::max(), end = std::numeric_limits<double>::lowest();
    while (start <= text.size()) {
      qsizetype stop = text.indexOf(QLatin1Char('\n'), start);
      if (stop < 0) stop = text.size();
      Span span{start, start, left, line_count++};
      // Rows measured on arrival have a step for every pair. A row measured
      // in an earlier font may lack one: the lone advance stands in here,
      // and drawSpan() leaves that span to the shaper.
      const auto step = [&](qsizetype i) {
        return i + 1 < stop ? kerning_->step(text[i], text[i + 1]).value_or(kerning_->advance(text[i]))
                            : kerning_->advance(text[i]);
      };
      while (span.first < stop && span.x + kerning_->advance(text[span.first]) < visible.left())
        span.x += step(span.first++);
      span.last = span.first;
      double line_end = span.x;
      while (span.last < stop && line_end <= visible.right()) line_end += step(span.last++);
      if (span.first != span.last) {
        x = std::min(x, span.x);
        end = std::max(end, line_end);
        spans.push_back(span);
      }
      start = stop + 1;
    }
    if (spans.empty()) return;
    // The lines as one block centred in the row on whole pixels, as the usual drawing places them.
    const int top = (option.rect.height() - int(std::lround(line_count * line_height_))) / 2;
    for (Span& span : spans) span.baseline = top + span.line * line_height_ + ascent_;
    const QColor ink = option.palette.color(QPalette::Text);
    // The panel behind the transparent view is one flat colour: a row drawn
    // once onto it is blitted while it stays, instead of blending each glyph
    // of some hundred characters on every refresh.
    const std::optional<QColor> paper = view_->paper();
    if (!paper) {
      painter->save();
      painter->setFont(option.font);
      painter->setPen(ink);
      for (const Span& span : spans)
        painter->drawText(QPointF(span.x, option.rect.top() + span.baseline), text.mid(span.first, span.last - span.first));
      painter->restore();
      return;
    }
    const double left_px = std::floor(x);
    for (Span& span : spans) span.x -= left_px;
    const QImage& image = shownPart(text, spans, end - left_px, option.rect.height(), ink, *paper,
                                    painter->device()->devicePixelRatio());
    painter->drawImage(QPointF(left_px, option.rect.top()), image);
  }

 private:
  // Characters first to last of one line of a row, the first drawn at x.
  struct Span {
    qsizetype first = 0;
    qsizetype last = 0;
    double x = 0;
    int line = 0;
    double baseline = 0;
    bool operator==(const Span&) const = default;
  };

  // The spans of `text` drawn on `paper` into an image `width` wide. A row's
  // text is shared with its item, so its address names it for as long as
  // the entry holds it.
  const QImage& shownPart(const QString& text, const std::vector<Span>& spans, double width, int height,
                          const QColor& ink, const QColor& paper, qreal ratio) const {
    ++paints_;
    Shown& shown = shown_[text.constData()];
    if (shown.text.constData() != text.constData() || shown.text.size() != text.size() || shown.spans != spans ||
        shown.image.height() != int(height * ratio) || shown.ink != ink || shown.paper != paper ||
        shown.image.devicePixelRatio() != ratio) {
      shown.text = text;
      shown.spans = spans;
      shown.ink = ink;
      shown.paper = paper;
      shown.image = QImage(int(std::ceil(width * ratio)) + 1, int(height * ratio), QImage::Format_RGB32);
      shown.image.setDevicePixelRatio(ratio);
      shown.image.fill(paper);
      QPainter row(&shown.image);
      row.setFont(font_);
      row.setPen(ink);
      for (const Span& span : spans) drawSpan(row, text, span);
    }
    shown.painted = paints_;
    // Rows that left the view hand their text and image back, some at a
    // time rather than one on every new row.
    if (shown_.size() > kKeptRows + kKeptRows / 4) {
      for (auto it = shown_.begin(); it != shown_.end();)
        it = paints_ - it->second.painted > kKeptRows ? shown_.erase(it) : std::next(it);
    }
    return shown.image;
  }

  // One line's characters first to last, at the places the shaper gives
  // them; with the shaper where a pair of them is not two plain glyphs.
  void drawSpan(QPainter& painter, const QString& text, const Span& span) const {
    const QPointF origin(span.x, span.baseline);
    const QStringView part = QStringView(text).sliced(span.first, span.last - span.first);
    if (!kerning_->draw(painter, part, origin)) painter.drawText(origin, part.toString());
  }

  // The advances, row height and text margin the usual drawing gives, for the view's font.
  void prepare(const QStyleOptionViewItem& option) const {
    if (prepared_ && option.font == font_) return;
    prepared_ = true;
    font_ = option.font;
    shown_.clear();
    kerning_ = PairKerning::forFont(font_);
    const QFontMetricsF metrics(font_);
    line_height_ = metrics.height();
    ascent_ = metrics.ascent();
    QStyleOptionViewItem sample = option;
    sample.text = QStringLiteral("0");
    sample.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = view_;
    height_ = widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), widget).height();
    margin_ = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    heights_.clear();
  }

  // The height the usual drawing gives a row of that many lines.
  int rowHeight(const QStyleOptionViewItem& option, int lines) const {
    if (lines == 1) return height_;
    if (const auto known = heights_.find(lines); known != heights_.end()) return known->second;
    QStyleOptionViewItem sample = option;
    sample.text = QStringLiteral("0");
    // Item text shows its line feeds as line separators.
    for (int i = 1; i < lines; ++i) sample.text += QChar(QChar::LineSeparator) + QStringLiteral("0");
    sample.features |= QStyleOptionViewItem::HasDisplay;
    const int height = view_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), view_).height();
    return heights_[lines] = height;
  }

  struct Shown {
    QString text;
    std::vector<Span> spans;
    QColor ink;
    QColor paper;
    QImage image;
    std::uint64_t painted = 0;
  };
  // Row pictures painted within the last this many row paints stay: about
  // two refreshes of a full view, some 6 MB (and a quarter more until the
  // next clear-out) at most.
  static constexpr std::size_t kKeptRows = 64;

  ConsoleLogView* view_;
  mutable std::unordered_map<const QChar*, Shown> shown_;
  mutable std::uint64_t paints_ = 0;
  mutable double line_height_ = 0;
  mutable double ascent_ = 0;
  mutable bool prepared_ = false;
  mutable QFont font_;
  mutable std::shared_ptr<const PairKerning> kerning_;
  mutable int height_ = 0;
  mutable std::unordered_map<int, int> heights_;  // by line count, beyond one
  mutable int margin_ = 0;
};

namespace {

// A scroll bar that repaints only when what it shows changed, and then
// mostly from a picture of itself. The list resets the bar's steps to the
// first row's width on every layout, and a line of another length changes
// the range by less than a pixel of slider; and each layout of the list
// raises the two bars in turn, which repaints both. At the sensor's rate
// all of that happens on every refresh, and the style draws a tall bar
// line by line on Qt's worker threads.
class SteadyScrollBar : public QScrollBar {
 public:
  SteadyScrollBar(Qt::Orientation orientation, ConsoleLogView* view) : QScrollBar(orientation, view), view_(view) {}

 protected:
  void sliderChange(SliderChange change) override {
    if (shown_ && look() == *shown_) return;
    QScrollBar::sliderChange(change);
  }

  void paintEvent(QPaintEvent* event) override {
    const Look now = look();
    shown_ = now;
    // On the panel's flat colour the bar is opaque: it paints that colour
    // below itself, so the panel need not repaint below it.
    std::optional<QColor> paper;
    if (testAttribute(Qt::WA_OpaquePaintEvent)) paper = view_->paper().value_or(palette().color(QPalette::Window));
    // Hovered and pressed parts are drawn as they are, and not kept.
    const bool idle = !underMouse() && !isSliderDown() && QGuiApplication::mouseButtons() == Qt::NoButton;
    if (!paper || !idle) {
      forgetPictures();
      if (paper) QPainter(this).fillRect(rect(), *paper);
      QScrollBar::paintEvent(event);
      return;
    }
    auto kept = std::find_if(pictures_.begin(), pictures_.end(),
                             [&](const Picture& p) { return p.look == now && p.paper == *paper; });
    if (kept == pictures_.end()) {
      // As the bar draws itself with no part hovered or pressed: the slider
      // over the rest of the bar, which stays while only the slider moves.
      QStyleOptionSlider option;
      initStyleOption(&option);
      option.activeSubControls = QStyle::SC_None;
      Look rest_look = now;
      rest_look.slider = QRect();
      if (rest_.picture.isNull() || rest_.look != rest_look || rest_.paper != *paper) {
        const qreal ratio = devicePixelRatioF();
        rest_ = {rest_look, *paper, QPixmap((QSizeF(size()) * ratio).toSize())};
        rest_.picture.setDevicePixelRatio(ratio);
        rest_.picture.fill(*paper);
        QPainter painter(&rest_.picture);
        option.subControls = QStyle::SubControls(QStyle::SC_All) & ~QStyle::SubControls(QStyle::SC_ScrollBarSlider);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
      }
      QPixmap picture = rest_.picture.copy();
      QPainter painter(&picture);
      option.subControls = QStyle::SC_ScrollBarSlider;
      style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
      painter.end();
      if (pictures_.size() == kKeptPictures) pictures_.erase(pictures_.begin());
      kept = pictures_.insert(pictures_.end(), {now, *paper, std::move(picture)});
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, kept->picture);
  }

  void changeEvent(QEvent* event) override {
    forgetPictures();  // palette, style, state or window activity may look different
    // A new style may have cleared it.
    if (event->type() == QEvent::StyleChange) setAttribute(Qt::WA_OpaquePaintEvent, view_->paper().has_value());
    QScrollBar::changeEvent(event);
  }

 private:
  struct Look {
    QSize size;
    qreal ratio = 1;  // device pixels a pixel: the window may move to another screen
    QRect slider;
    bool value_at_min = false, value_at_max = false, enabled = false, active = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {size(),
            devicePixelRatioF(),
            style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() <= minimum(),
            value() >= maximum(),
            isEnabled() && minimum() != maximum(),
            isActiveWindow()};
  }
  const ConsoleLogView* view_;
  std::optional<Look> shown_;  // what the last paint showed
  // The bar as it looks at rest, for the last few looks it had: a slider
  // that follows the widest of the rows changes its length back and forth
  // among some ten lengths, and the style takes Qt's worker threads to draw
  // a bar.
  struct Picture {
    Look look;
    QColor paper;
    QPixmap picture;
  };
  static constexpr std::size_t kKeptPictures = 12;
  std::vector<Picture> pictures_;
  Picture rest_;  // all but the slider
  void forgetPictures() {
    pictures_.clear();
    rest_ = {};
  }
};

}  // namespace

ConsoleLogView::ConsoleLogView(QWidget* parent) : QListWidget(parent) {
  setObjectName("console_log_view");
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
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

std::optional<QColor> ConsoleLogView::paper() const {
  const QWidget* behind = parentWidget();
  if (!behind || !behind->autoFillBackground()) return std::nullopt;
  return behind->palette().color(behind->backgroundRole());
}

void ConsoleLogView::showEvent(QShowEvent* event) {
  // On a flat panel the rows' area and the bars paint its colour below
  // themselves, so a refresh repaints them alone rather than the panel
  // below them as well.
  const bool flat = paper().has_value();
  for (QWidget* part : {viewport(), static_cast<QWidget*>(verticalScrollBar()), static_cast<QWidget*>(horizontalScrollBar())})
    part->setAttribute(Qt::WA_OpaquePaintEvent, flat);
  QListWidget::showEvent(event);
}

void ConsoleLogView::changeEvent(QEvent* event) {
  // Rows are measured in the view's font and style.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) row_option_.reset();
  QListWidget::changeEvent(event);
}

void ConsoleLogView::paintEvent(QPaintEvent* event) {
  if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), paper().value_or(Qt::transparent));
  }
  QListWidget::paintEvent(event);
}

bool ConsoleLogView::atBottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void ConsoleLogView::showLines(const std::vector<QString>& lines, const std::vector<std::uint64_t>& keys,
                               bool jump_to_bottom) {
  const bool follow = jump_to_bottom || following_;
  // Following the newest line, the rows shown move up by the new rows'
  // height: those pixels are moved rather than drawn again, and only the
  // new rows at the bottom are painted. Until then the view's own repaints
  // of the whole viewport are held back.
  struct Shown {
    QRect viewport;
    int sideways = 0;
    std::uint64_t bottom_key = 0;
  };
  std::optional<Shown> shown;
  if (follow && !jump_to_bottom && !keys_.empty() && count() == int(keys_.size()) && isVisible() &&
      viewport()->testAttribute(Qt::WA_OpaquePaintEvent) && viewport()->updatesEnabled() && atBottom()) {
    shown = Shown{viewport()->geometry(), horizontalScrollBar()->value(), keys_.back()};
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
  }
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
      // At once: the view handles each removal on its own, a layout and all.
      model()->removeRows(0, int(dropped));
      keys_.erase(keys_.begin(), kept);
    }
  }
  const int wanted = int(lines.size());
  if (count() > wanted) model()->removeRows(wanted, count() - wanted);
  if (!row_option_) initViewItemOption(&row_option_.emplace());
  const QStyleOptionViewItem& option = *row_option_;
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
  if (shown) {
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    // The last row sits at the bottom edge before and after (scrolled to the
    // end, or padded above in a viewport of the same size), so the row that
    // was last moved up by the height of the rows now below it. Summed here
    // rather than asked of the view, which sets up a whole item style per
    // question.
    const auto still = std::find(keys_.rbegin(), keys_.rend(), shown->bottom_key);
    int moved = 0;
    if (still != keys_.rend() && atBottom())
      for (int row = int(keys_.rend() - still); row < count(); ++row) {
        const QSize size = item(row)->sizeHint();  // none for rows drawn the usual way
        moved += size.isValid() ? size.height() : visualRect(model()->index(row, 0)).height();
      }
    if (viewport()->geometry() == shown->viewport && horizontalScrollBar()->value() == shown->sideways &&
        moved > 0 && moved < viewport()->height())
      viewport()->scroll(0, -moved);
    else
      viewport()->update();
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
