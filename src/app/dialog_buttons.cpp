/*
 * Builds coloured answer buttons and the dialogs' button rows from them, and asks yes/no questions
 * as a coroutine. The buttons carry object names, by which other code can find and press them.
 * askYesNo shows its dialog without blocking, suspends until it finishes and turns the dialog's
 * result into a bool.
 */
#include "app/dialog_buttons.h"

#include "app/theme.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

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

// The button belongs to the dialog at once, but the row has no parent: the caller must add it to a
// layout.
QHBoxLayout* okButtonRow(QDialog* dialog, const char* object_name) {
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = answerButton("OK", object_name, colours::green, colours::lightGreen, dialog);
  row->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return row;
}

QCoro::Task<bool> askYesNo(QWidget* parent, YesNoQuestion question) {
  // The caller's event loop keeps running during the wait, so the dialog can be destroyed along
  // with its parent; the QPointer then turns null and the deletion below is skipped.
  QPointer<QDialog> dialog = new QDialog(parent);
  dialog->setObjectName(question.dialog_name);
  dialog->setWindowTitle(question.title);
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(question.text, dialog);
  message->setObjectName(question.text_name);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* yes = answerButton("Yes", question.yes_name, colours::green, colours::lightGreen, dialog);
  auto* no = answerButton("No", question.no_name, colours::red, colours::lightRed, dialog);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  column->addLayout(buttons);
  QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);

  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
  // Closing the dialog with Escape rejects it, so that counts as No.
  co_return result == QDialog::Accepted;
}

}  // namespace zirn
