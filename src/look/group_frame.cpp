/*
 * Builds the layout and the dividing line shared by groups of buttons. The column comes back
 * without a parent, so the caller must add it to a layout of the group, as LoggingGroup does with
 * its row.
 */
#include "look/group_frame.h"

#include "look/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zirn {

QVBoxLayout* captionAboveButtons(QWidget* group, const QString& caption, const char* caption_name,
                                 std::initializer_list<QWidget*> buttons) {
  auto* label = new QLabel(caption, group);
  label->setObjectName(caption_name);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: white;");
  auto* row = new QHBoxLayout();
  row->setSpacing(2);
  for (QWidget* button : buttons) row->addWidget(button);
  auto* column = new QVBoxLayout();
  column->setContentsMargins(6, 0, 6, 0);
  column->setSpacing(2);
  column->addWidget(label);
  column->addLayout(row);
  return column;
}

QFrame* groupSeparator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  // A plain line frame is drawn in the widget's text colour, which is why "color" sets it.
  line->setStyleSheet(QString("color: %1;").arg(cssColour(colours::grey)));
  return line;
}

}  // namespace zirn
