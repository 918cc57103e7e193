#pragma once

#include "state/colors.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace zirn {

// A dialog's answer button: white text on `colour`, `hovered` under the
// mouse (confirming green, cancelling red).
QPushButton* answerButton(const QString& text, const char* object_name, Colour colour, Colour hovered,
                          QWidget* parent);

// A row with one green "OK" button at its right end that accepts `dialog`.
QHBoxLayout* okButtonRow(QDialog* dialog, const char* object_name);

}  // namespace zirn
