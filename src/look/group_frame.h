#pragma once
// The shape of a top-bar group: a white caption above a row of its buttons,
// with thin grey lines between groups.

#include <QString>

#include <initializer_list>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace zirn {

// The caption (named `caption_name` for tests) above `buttons`, as one column.
QVBoxLayout* captionAboveButtons(QWidget* group, const QString& caption, const char* caption_name,
                                 std::initializer_list<QWidget*> buttons);
QFrame* groupSeparator(QWidget* parent);

}  // namespace zirn
