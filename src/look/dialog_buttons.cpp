/*
 * Makes styled answer buttons for dialogs and decides which of a pair the keyboard reaches. The
 * buttons belong to the widget passed in, which deletes them with itself.
 */
#include "look/dialog_buttons.h"

#include "look/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zirn {

QPushButton* answerButton(const QString& text, const char* object_name, Colour colour, Colour hovered,
                          QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(object_name);
  button->setStyleSheet(QString("QPushButton { color: white; background-color: %1; border: none;"
                                " padding: 6px 18px; border-radius: 3px; }"
                                "QPushButton:hover { background-color: %2; }"
                                "QPushButton:disabled { background-color: %3; }")
                            .arg(cssColour(colour), cssColour(hovered), cssColour(colours::grey400)));
  return button;
}

void keepConfirmOffTheKeyboard(QPushButton* confirm, QPushButton* cancel) {
  // Push buttons in a dialog are auto-default from the start, which lets them take over Enter when
  // focused; with this off, confirm does not.
  confirm->setAutoDefault(false);
  cancel->setDefault(true);  // the dialog, on showing, then focuses it too
}

// The row has no parent yet, so the caller must add it to the dialog's layout.
QHBoxLayout* okButtonRow(QDialog* dialog, const char* object_name) {
  auto* row = new QHBoxLayout();
  // The stretch takes the spare width and so pushes the button to the right end.
  row->addStretch(1);
  auto* ok = answerButton("OK", object_name, colours::green, colours::lightGreen, dialog);
  row->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return row;
}

}  // namespace zirn
