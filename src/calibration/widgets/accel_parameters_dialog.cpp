/*
 * Edits the six accelerometer parameters and sends them on Save. Each line edit is a view on one
 * AccelParameterInput inside the dialog's edit_: typed text goes to the input, and what the input
 * keeps is written back to the widget. Closing puts texts back into the calibration state through
 * reject(), while saving stores the edited ones and then awaits the send. During the send sending_
 * holds the dialog open. The opening function waits for a free link before constructing the
 * dialog, because the constructor takes its values from the state at that moment.
 */
#include "calibration/widgets/accel_parameters_dialog.h"

#include "look/dialog_buttons.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "state/app_state.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zirn {

namespace {

struct Row {
  const char* label;
  const char* input_name;
  const char* hint;
};

// Order matters: buildRows() pairs row i with edit_.inputs[i], so swapping two rows here would put
// a label on another parameter. Too few entries would still compile and leave null strings at the
// end.
constexpr std::array<Row, kAccelParameterCount> kRows{{
    {"Accelerometer Offset X:", "Ox_text_field_widget", "Set Accel Ox"},
    {"Accelerometer Offset Y:", "Oy_text_field_widget", "Set Accel Oy"},
    {"Accelerometer Offset Z:", "Oz_text_field_widget", "Set Accel Oz"},
    {"Accelerometer Scale Factor X:", "thetax_text_field_widget", "Set Accel thetax"},
    {"Accelerometer Scale Factor Y:", "thetay_text_field_widget", "Set Accel thetay"},
    {"Accelerometer Scale Factor Z:", "thetaz_text_field_widget", "Set Accel thetaz"},
}};

}  // namespace

// Holds the input by reference, so it must stay at the same address while this widget handles
// events.
AccelParameterLineEdit::AccelParameterLineEdit(AccelParameterInput& input, const char* object_name, const char* hint,
                                               QWidget* parent)
    : QLineEdit(parent), input_(input) {
  setObjectName(object_name);
  setPlaceholderText(hint);
  setMinimumWidth(160);
  setStyleSheet("QLineEdit { background-color: white; }");
  // textEdited fires for the user's edits but not for setText(), so writing the kept text back
  // does not run this handler again.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString kept = QString::fromStdString(input_.edit(typed.toStdString()));
    if (kept == typed) return;
    // Characters were dropped or the text was settled: the caret stays where
    // it was, as far as the new text reaches.
    const int caret = std::min(cursorPosition() - int(typed.size() - kept.size()), int(kept.size()));
    // setText() moves the caret to the end, so the position is worked out before it and set after
    // it. Typing a letter after the 1 of "12" gives "1a2" with the caret at 2; once the letter is
    // dropped, 2 - (3 - 2) = 1 puts it back behind the 1.
    setText(kept);
    // Dropping more characters than stand before the caret gives a negative position: caret 1 with
    // three dropped is -2, taken as 0.
    setCursorPosition(std::max(caret, 0));
  });
  redraw();
}

void AccelParameterLineEdit::redraw() { setText(QString::fromStdString(input_.text())); }

bool AccelParameterLineEdit::event(QEvent* event) {
  // Tab settles the input and leaves no input focused, rather than moving
  // on to the next one (it never reaches keyPressEvent).
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Shift+Tab arrives as Key_Backtab, not as Key_Tab with a modifier.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      input_.leave();
      redraw();
      // Moving the focus to the dialog also delivers focusOutEvent() with this reason, so leave()
      // runs a second time on the settled text.
      window()->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void AccelParameterLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    input_.enter();
    redraw();
    event->accept();  // Enter confirms the input, not the dialog
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void AccelParameterLineEdit::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Other reasons, such as switching to another window or opening the context menu, leave the text
  // unsettled, so the user can come back and go on typing.
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
    input_.leave();
    redraw();
  }
  QLineEdit::focusOutEvent(event);
}

AccelParametersDialog::AccelParametersDialog(DeviceSession& session, QWidget* parent)
    : QDialog(parent), session_(session), edit_(beginAccelParameterEdit(session.state.calibration)) {
  setObjectName("accelerometer_calibration_dialog");
  setWindowTitle("Accelerometer Calibration");
  // The dialog deletes itself once closed, so nobody may keep a plain pointer to it past that.
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::ClickFocus);  // a click beside the inputs takes the focus from them

  auto* column = new QVBoxLayout(this);
  column->addWidget(buildRows());
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  close_ = answerButton("Close", "accelerometer_calibration_close_button", colours::red, colours::lightRed, this);
  save_ = answerButton("Save and Send Calibration", "accelerometer_calibration_save_button", colours::green,
                       colours::lightGreen, this);
  // Push buttons in a QDialog are auto-default, and Enter could otherwise press one of them.
  for (QPushButton* b : {close_, save_}) b->setAutoDefault(false);
  actions->addWidget(close_);
  actions->addWidget(save_);
  column->addLayout(actions);

  connect(close_, &QPushButton::clicked, this, &AccelParametersDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] { saveAndSend(); });
  // A loss during the send is ignored by reject(); saveAndSend() then closes the dialog when its
  // await returns.
  connect(&session_.link, &SensorLink::lost, this, &AccelParametersDialog::reject);
}

QWidget* AccelParametersDialog::buildRows() {
  auto* panel = new QWidget(this);
  panel->setObjectName("accelerometer_parameters_panel");
  panel->setAutoFillBackground(true);
  QPalette background = panel->palette();
  background.setColor(QPalette::Window, qcolour(colours::grey400));
  panel->setPalette(background);
  auto* grid = new QGridLayout(panel);
  for (int i = 0; i < kAccelParameterCount; ++i) {
    grid->addWidget(new QLabel(kRows[i].label, panel), i, 0);
    grid->addWidget(new AccelParameterLineEdit(edit_.inputs[i], kRows[i].input_name, kRows[i].hint, panel), i, 1);
  }
  return panel;
}

// Escape and the window's close button come through here too. Returning without the base call
// leaves the dialog open.
void AccelParametersDialog::reject() {
  if (sending_) return;  // the sequence closes the dialog when it is done
  restoreAccelParameterTexts(session_.state.calibration, edit_);
  QDialog::reject();
}

QCoro::Task<> AccelParametersDialog::saveAndSend() {
  if (sending_) co_return;
  sending_ = true;
  close_->setEnabled(false);
  save_->setEnabled(false);
  // Stored before the first suspension and not undone later: the result of the send is not looked
  // at, and accept() does not pass through the restoring reject().
  keepAccelParameterTexts(session_.state.calibration, edit_);
  // The dialog can be destroyed with its parent while the send is suspended; members may be
  // touched again only after this pointer is checked.
  QPointer<AccelParametersDialog> self(this);
  co_await sendAccelParameters(session_, edit_.values());
  if (!self) co_return;
  sending_ = false;
  accept();
}

QCoro::Task<> openAccelParametersDialog(DeviceSession& session, QWidget* parent) {
  if (!session.state.connection.sensor_connected) co_return;
  const QPointer<QWidget> window(parent);
  // A connect still reading would fill in the parameters under a dialog
  // that keeps the ones it opened with, and Close or Save would put those back.
  co_await session.link.untilFree();
  // Both conditions are tested again because the window may have closed or the sensor gone during
  // the wait.
  if (!window || !session.state.connection.sensor_connected) co_return;
  (new AccelParametersDialog(session, window))->open();
}

}  // namespace zirn
