#pragma once

#include "look/colours.h"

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

// Enter and the first focus go to `cancel`, not to `confirm`: a stray key
// must not reset, reconfigure or replace anything.
void keepConfirmOffTheKeyboard(QPushButton* confirm, QPushButton* cancel);

// A row with one green "OK" button at its right end that accepts `dialog`.
QHBoxLayout* okButtonRow(QDialog* dialog, const char* object_name);

}  // namespace zirn
