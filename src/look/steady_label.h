#pragma once

#include <QLabel>
#include <QString>

namespace zirn {

// Shows new text in a label whose place does not depend on its text (a
// fixed-width column, a value cell). A label that may grow asks its layout
// to measure every label again on each new text; so once shown, the label
// keeps the size the layout gave it, and new text only repaints it.
inline void setSteadyText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  if (label->isVisible() && label->minimumSize() != label->maximumSize()) label->setFixedSize(label->size());
  label->setText(text);
}

}  // namespace zirn
