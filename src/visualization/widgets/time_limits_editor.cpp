/*
 * Two small text fields set the oldest and newest edge of one graph's time axis. Each edit goes
 * through filterTimeLimitText with the current output rate, and Enter or Tab hands the field's
 * text to applyTimeLimitText, which gets the shared view state. The constructor fixes which graph
 * is meant, so two editors on one AppState stay apart. Nothing here writes the axis limits back
 * into the fields.
 */
#include "visualization/widgets/time_limits_editor.h"

#include "look/theme.h"
#include "state/app_state.h"
#include "visualization/widgets/graph_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace zirn {

TimeLimitsEditor::TimeLimitsEditor(AppState& state, GraphWindow graph, QWidget* parent)
    : QWidget(parent), state_(state), graph_(graph) {
  const QString name = graph == GraphWindow::attitude ? "X_axis_time_limits_widget" : "X_axis_time_limits_widget_imu";
  // The field names extend this one, as in "X_axis_time_limits_widget_imu_oldest", so the two
  // graphs' fields can be told apart by object name.
  setObjectName(name);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(30, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(graphLabel("X Axis Time Limits:", 12, this));
  row->addWidget(graphLabel("  Oldest: -", 12, this));
  oldest_ = makeField(TimeEdge::oldest, name + "_oldest");
  row->addWidget(oldest_, 0, Qt::AlignBottom);
  row->addWidget(graphLabel("  Newest: -", 12, this));
  newest_ = makeField(TimeEdge::newest, name + "_newest");
  row->addWidget(newest_, 0, Qt::AlignBottom);
  row->addStretch(1);
  // 350 px, or wider where the font needs it: the labels never get cut.
  setFixedWidth(std::max(350, sizeHint().width()));
}

QLineEdit* TimeLimitsEditor::makeField(TimeEdge edge, const QString& name) {
  auto* field = new QLineEdit(this);
  field->setObjectName(name);
  field->setFixedSize(50, 16);
  field->setFrame(false);
  field->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  QFont font = field->font();
  font.setPixelSize(12);
  field->setFont(font);
  const QString zirn = cssColour(ZIRN_color);
  field->setStyleSheet(QString("QLineEdit { color: %1; background: transparent; border: none;"
                               " border-bottom: 1px solid %1; padding: 0px; }")
                           .arg(zirn));
  // Every edit passes the filters; a replaced text stands for the whole field
  // and leaves the caret at its end.
  connect(field, &QLineEdit::textEdited, this, [this, field, edge](const QString& text) {
    const QString filtered = QString::fromStdString(filterTimeLimitText(text.toStdString(), edge, state_.settings.odr));
    // setText emits textChanged but not textEdited, so this correction does not call the lambda
    // again.
    if (filtered != text) field->setText(filtered);
  });
  connect(field, &QLineEdit::returnPressed, this, [this, field] { apply(field); });
  // Tab gives no returnPressed, so it has to be caught as a key event before the field handles it.
  field->installEventFilter(this);
  return field;
}

bool TimeLimitsEditor::eventFilter(QObject* watched, QEvent* event) {
  // Tab applies the field it leaves, then moves the focus as usual.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
      (watched == oldest_ || watched == newest_))
    apply(static_cast<QLineEdit*>(watched));
  return QWidget::eventFilter(watched, event);
}

void TimeLimitsEditor::apply(QLineEdit* field) {
  // Whatever is not oldest_ counts as the newest edge, so callers may pass just these two fields.
  const TimeEdge edge = field == oldest_ ? TimeEdge::oldest : TimeEdge::newest;
  applyTimeLimitText(state_.view, state_.settings.odr, graph_, edge, field->text().toStdString());
}

void TimeLimitsEditor::clearTexts() {
  oldest_->clear();
  newest_->clear();
}

}  // namespace zirn
