/*
 * Records each submitted line in the history before announcing it, and swaps recalled lines into
 * the field on Up and Down.
 */
#include "console/widgets/command_entry.h"

#include "look/theme.h"
#include "look/colours.h"

#include <QKeyEvent>

namespace zirn {

CommandEntry::CommandEntry(QWidget* parent) : QLineEdit(parent) {
  setObjectName("serial_command_sender_controller");
  setPlaceholderText("Enter Serial Commands");
  QFont f = font();
  f.setPixelSize(12);
  setFont(f);
  setStyleSheet(QString("QLineEdit { background: white; color: black; border: 1px solid %1; padding: 0 6px; }")
                    .arg(cssColour(ZIRN_color)));
  connect(this, &QLineEdit::returnPressed, this, &CommandEntry::submit);
}

void CommandEntry::submit() {
  // Copied first, since clear() empties the field before the signal is emitted.
  const QString line = text();
  history_.record(line);
  clear();
  emit submitted(line);
}

void CommandEntry::keyPressEvent(QKeyEvent* event) {
  std::optional<QString> recalled;
  if (event->key() == Qt::Key_Up)
    recalled = history_.older(text());
  else if (event->key() == Qt::Key_Down)
    recalled = history_.newer();
  else
    return QLineEdit::keyPressEvent(event);
  // An empty string is still a result: it restores an empty draft by clearing the field.
  if (recalled) setText(*recalled);
  // Accepted even with nothing to recall, so Up and Down are not passed on to the parent widget.
  event->accept();
}

}  // namespace zirn
