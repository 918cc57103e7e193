/*
 * Lets the user edit the sensor's settings and then either sends them or puts the old ones back.
 * Most controls write to two places: choice_, which is what gets sent, and the session's live
 * settings, which hold the labels and flags on show. The rate and the usage flags are gathered
 * into choice_ only when saving. reject() restores the copy taken in the constructor, while
 * saveAndSend() waits for sendSettings and then accepts, which leaves the edited state in place.
 */
#include "settings/widgets/settings_dialog.h"

#include "look/dialog_buttons.h"
#include "look/icons.h"
#include "look/theme.h"
#include "connection/device_session.h"
#include "state/console_log.h"
#include "settings/output_type_selection.h"
#include "settings/usage_interlocks.h"
#include "state/app_state.h"
#include "text/byte_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace zirn {

namespace {

// A position in this table is also the index given to pressOutputType and the place in
// selected_output_data_types, so reordering the names alone would mislabel the buttons.
const std::array<const char*, kOutputTypeCount> kOutputTypeNames{"IMU", "ORI", "ROT", "QUAT", "DQ", "DV"};

// A drop-down that shows `label`: the matching entry, or the label itself
// while no entry matches (the hint before anything was chosen).
QComboBox* choiceDropDown(const char* object_name, const QStringList& entries, const std::string& label,
                          QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(object_name);
  combo->addItems(entries);
  combo->setPlaceholderText(latin1Text(label));
  // findText returns -1 when no entry matches, and index -1 selects nothing, which is when the
  // placeholder shows.
  combo->setCurrentIndex(combo->findText(latin1Text(label)));
  combo->setMinimumWidth(220);
  return combo;
}

QCheckBox* usageBox(const char* text, const char* object_name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(object_name);
  return box;
}

QWidget* titleRow(const QString& title, char16_t glyph, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 8);
  auto* text = new QLabel(title, row);
  text->setStyleSheet("font-size: 20px; font-weight: bold;");
  auto* icon = new QLabel(row);
  icon->setPixmap(materialPixmap(glyph, qcolour(ZIRN_color), 28));
  layout->addWidget(text);
  layout->addStretch(1);
  layout->addWidget(icon);
  return row;
}

}  // namespace

// Both references are kept for the widget's lifetime. The label is the application's own rate
// label, so a confirmed rate shows in the live settings before anything is sent.
RateLineEdit::RateLineEdit(RateField& field, std::string& label, QWidget* parent)
    : QLineEdit(parent), field_(field), label_(label) {
  setObjectName("ODR_text_field_widget");
  setPlaceholderText(kRateFieldHint);
  setMinimumWidth(220);
  // textEdited reports only the user's edits, not setText, so writing the corrected text back does
  // not call this again. Unchanged text is left alone because setText would move the cursor to the
  // end.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const QString kept = QString::fromStdString(field_.edit(typed.toStdString()));
    if (kept != typed) setText(kept);
  });
  redraw();
}

void RateLineEdit::redraw() { setText(latin1Text(label_)); }

void RateLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The label as shown ("25.6 Hz" from the sensor) is no typed rate: its
    // digits would read as 256.
    if (text() == latin1Text(label_)) {
      event->accept();
      return;
    }
    // The field turns the text into a rate and a label, and the label is copied out before
    // redrawing. A second Enter then finds text and label equal and stops at the check above.
    field_.enter(text().toStdString());
    label_ = field_.state().label;
    redraw();
    event->accept();  // Enter confirms the field, not the dialog
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void RateLineEdit::focusOutEvent(QFocusEvent* event) {
  // Only a real move to another control confirms the rate. Losing the focus because another window
  // became active, or a menu popped up, leaves the half-typed text as it is.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
    field_.leave();
    label_ = field_.state().label;
    redraw();
  }
  QLineEdit::focusOutEvent(event);
}

// at_opening_ is filled before any control exists, so reject() has values that no edit has
// touched. The rate field starts from the current selection, divider and label.
SettingsDialog::SettingsDialog(DeviceSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      at_opening_(rememberSettings(session.state.settings)),
      choice_(choiceFromState(session.state.settings)),
      rate_(RateFieldState{session.state.settings.odr_selected, int(session.state.settings.odr_divider), session.state.settings.odr_label}) {
  setObjectName("Settings_container");
  setWindowTitle("Settings");
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::ClickFocus);  // a click beside the fields takes the focus from them

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 16);
  column->addWidget(titleRow("Settings", icon::settings, this));
  column->addWidget(buildRows());

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  close_ = answerButton("Close", "settings_close_button", colours::red, colours::lightRed, this);
  save_ = answerButton("Save and Send Changes", "settings_save_button", colours::green, colours::lightGreen, this);
  // In a dialog, Enter presses an auto-default button; switched off, an Enter typed in some other
  // control can neither send nor discard the settings.
  for (QPushButton* b : {close_, save_}) b->setAutoDefault(false);
  actions->addWidget(close_);
  actions->addWidget(save_);
  column->addSpacing(12);
  column->addLayout(actions);

  connect(close_, &QPushButton::clicked, this, &SettingsDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] { saveAndSend(); });
  // Needs the check boxes and type buttons, so it must come after buildRows().
  refreshUsageAndTypes();
  // The rate field is first in the focus chain, and would otherwise have the
  // focus on opening: the first click anywhere would then set the rate label
  // though no rate was touched.
  setFocus(Qt::OtherFocusReason);
}

QWidget* SettingsDialog::buildRows() {
  AppState& state = session_.state;
  auto* rows = new QWidget(this);
  rows->setObjectName("settings_rows");
  auto* grid = new QGridLayout(rows);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(10);
  int row = 0;
  // The row counter is captured by reference and moves on with each call, so the order of the
  // calls is the order on screen.
  auto addRow = [&](const char* label, QWidget* control) {
    grid->addWidget(new QLabel(label, rows), row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  };

  rate_edit_ = new RateLineEdit(rate_, state.settings.odr_label, rows);
  addRow("Set Output Data Rate: ", rate_edit_);

  auto* speed = choiceDropDown("speed_type_drop_down_widget", {"Low Speed", "High Speed"}, state.settings.speed_type_label, rows);
  // activated fires only when the user picks an entry, so setting the initial index does not count
  // as a choice. Index 1 is "High Speed" and gives binary; index 0 gives text.
  connect(speed, &QComboBox::activated, this, [this](int index) {
    choice_.speed = index == 1 ? StreamMode::binary : StreamMode::text;
    session_.state.settings.speed_type_label = streamModeLabel(choice_.speed);
  });
  addRow("Select Speed Type: ", speed);

  QStringList accel_entries;
  for (int g : kAccelRangesG) accel_entries << QString::fromStdString(accelRangeLabel(g));
  auto* accel = choiceDropDown("accelerometer_limit_drop_down_widget", accel_entries, state.settings.accel_range_label, rows);
  // The entries were added in the order of kAccelRangesG, so the picked index also finds the range
  // in that table. The gyroscope list below relies on the same match.
  connect(accel, &QComboBox::activated, this, [this](int index) {
    choice_.accel_range_g = kAccelRangesG[index];
    session_.state.settings.accel_range_label = accelRangeLabel(kAccelRangesG[index]);
  });
  addRow("Select Accelerometer Range: ", accel);

  QStringList gyro_entries;
  for (int dps : kGyroRangesDps) gyro_entries << QString::fromStdString(gyroRangeLabel(dps));
  auto* gyro = choiceDropDown("gyroscope_limit_drop_down_widget", gyro_entries, state.settings.gyro_range_label, rows);
  connect(gyro, &QComboBox::activated, this, [this](int index) {
    choice_.gyro_range_dps = kGyroRangesDps[index];
    session_.state.settings.gyro_range_label = gyroRangeLabel(kGyroRangesDps[index]);
  });
  addRow("Select Gyroscope Range: ", gyro);

  mag_box_ = usageBox("Magnetometer Usage  ", "magnetometer_usage_checkbox_widget", rows);
  accel_box_ = usageBox("Accelerometer Usage  ", "accelerometer_usage_checkbox_widget", rows);
  filter_box_ = usageBox("Filter Usage  ", "filter_usage_checkbox_widget", rows);
  // clicked, not toggled: refreshUsageAndTypes() calls setChecked, which emits toggled and would
  // lead back into clickUsage().
  connect(mag_box_, &QCheckBox::clicked, this, [this](bool on) { clickUsage(UsageBox::Magnetometer, on); });
  connect(accel_box_, &QCheckBox::clicked, this, [this](bool on) { clickUsage(UsageBox::Accelerometer, on); });
  connect(filter_box_, &QCheckBox::clicked, this, [this](bool on) { clickUsage(UsageBox::Filter, on); });
  addRow("Activate/Deactivate Magnetometer Usage: ", mag_box_);
  addRow("Activate/Deactivate Accelerometer Usage: ", accel_box_);
  addRow("Activate/Deactivate Filter Usage: ", filter_box_);

  addRow("Select output data type:", buildOutputTypeBar());
  return rows;
}

QWidget* SettingsDialog::buildOutputTypeBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("output_data_type_button_bar_widget");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (int i = 0; i < kOutputTypeCount; ++i) {
    auto* button = new QPushButton(kOutputTypeNames[i], bar);
    button->setObjectName(QString("output_type_%1_button").arg(kOutputTypeNames[i]));
    button->setAutoDefault(false);
    button->setMinimumWidth(56);
    // The index is captured by value; a reference to the loop variable would dangle by the time of
    // a click.
    connect(button, &QPushButton::clicked, this, [this, i] { pressOutputType(i); });
    layout->addWidget(button);
    type_buttons_[i] = button;
  }
  return bar;
}

// Qt has already flipped the box when this runs, so `wanted` is only a proposal. The resulting
// flags are stored and all three boxes are redrawn from them, which flips the clicked box back if
// the change was refused.
void SettingsDialog::clickUsage(UsageBox box, bool wanted) {
  AppState& state = session_.state;
  const SensorUsage usage =
      clickUsageBox({state.settings.mag_usage, state.settings.accel_usage, state.settings.filter_usage}, box, wanted);
  state.settings.mag_usage = usage.magnetometer;
  state.settings.accel_usage = usage.accelerometer;
  state.settings.filter_usage = usage.filter;
  if (box == UsageBox::Magnetometer) state.settings.mag_usage_label = magnetometerUsageLabel(state.settings.mag_usage);
  refreshUsageAndTypes();
}

// Works on a fixed-size copy of the stored flags. The vector may be shorter than the number of
// types: with four entries, flags 4 and 5 stay false. The result is written back at full length.
void SettingsDialog::pressOutputType(int index) {
  AppState& state = session_.state;
  OutputTypeFlags flags{};
  for (int k = 0; k < kOutputTypeCount && k < int(state.settings.selected_output_data_types.size()); ++k)
    flags[k] = state.settings.selected_output_data_types[k];
  // The namespace is needed: inside this method the plain name finds the member function and hides
  // the free one.
  const OutputTypeSelection result = zirn::pressOutputType(flags, index, state.view.attitude_graph_locked);
  state.settings.selected_output_data_types.assign(result.selected.begin(), result.selected.end());
  choice_.output_mask = result.mask;
  state.settings.output_types_label = result.label;
  for (int k = 0; k < result.warnings; ++k) logWarning(state.console, kAhrsOnlyWarning);
  refreshUsageAndTypes();
}

void SettingsDialog::refreshUsageAndTypes() {
  const AppState& state = session_.state;
  mag_box_->setChecked(state.settings.mag_usage);
  accel_box_->setChecked(state.settings.accel_usage);
  filter_box_->setChecked(state.settings.filter_usage);
  for (int k = 0; k < kOutputTypeCount; ++k) {
    // A type beyond the end of the vector counts as off, as in pressOutputType().
    const bool on = k < int(state.settings.selected_output_data_types.size()) && state.settings.selected_output_data_types[k];
    type_buttons_[k]->setStyleSheet(QString("QPushButton { color: white; background-color: %1; border: none;"
                                            " padding: 6px 10px; border-radius: 3px; }")
                                        .arg(cssColour(on ? colours::green : colours::red)));
  }
}

// Escape and the window's close button also arrive here. During a send the call does nothing, so
// the dialog stays open and the settings being sent are not rolled back.
void SettingsDialog::reject() {
  if (sending_) return;  // the sequence closes the dialog when it is done
  restoreSettings(session_.state.settings, at_opening_);
  QDialog::reject();
}

// Runs as a coroutine, so the window keeps responding during the send. sending_ blocks a second
// save and also makes reject() do nothing.
QCoro::Task<> SettingsDialog::saveAndSend() {
  if (sending_) co_return;
  sending_ = true;
  close_->setEnabled(false);
  save_->setEnabled(false);
  const AppState& state = session_.state;
  // The rate and usage flags are not kept up to date in choice_ while editing, so they must be
  // copied before the send.
  choice_.rate_hz = rate_.state().rate_hz;
  choice_.usage = {state.settings.mag_usage, state.settings.accel_usage, state.settings.filter_usage};
  QPointer<SettingsDialog> self(this);
  co_await sendSettings(session_, choice_);
  // The dialog may have been destroyed during the wait, for example along with its parent, so no
  // member may be touched before this check.
  if (!self) co_return;
  sending_ = false;
  // Accepting does not pass through reject(), so the edited settings stay in the application
  // state.
  accept();
}

}  // namespace zirn
