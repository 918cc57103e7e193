#pragma once

#include "state/colors.h"

#include <QCoroTask>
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

// A question with a green "Yes" and a red "No", and the names tests find
// its parts by.
struct YesNoQuestion {
  const char* dialog_name;
  QString title;
  QString text;
  const char* text_name;
  const char* yes_name;
  const char* no_name;
};

// Opens the question over `parent`; true for "Yes", false for "No" or any
// other way of closing it.
QCoro::Task<bool> askYesNo(QWidget* parent, YesNoQuestion question);

}  // namespace zirn
