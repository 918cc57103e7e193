#pragma once

#include "settings/output_type_selection.h"
#include "settings/rate_field.h"
#include "settings/settings_save.h"
#include "settings/settings_workflow.h"

#include <QDialog>
#include <QLineEdit>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace zirn {

class DeviceSession;

// The output data rate field: digits only, clamped to 1 ... 51 as typed;
// Enter, Tab or a click elsewhere turn the typed rate into the label the
// field shows.
class RateLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  RateLineEdit(RateField& field, std::string& label, QWidget* parent);
  // Shows the label, as after every change of it.
  void redraw();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  RateField& field_;
  std::string& label_;
};

// "Settings": edits the sensor's settings and sends them all at once.
// The usage boxes and the output type bar change the application's flags
// live; Close (or Escape, or the window's close button) puts back what the
// dialog changed.
class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  SettingsDialog(DeviceSession& session, QWidget* parent);

  // Close: what was shown at opening comes back; nothing is sent.
  void reject() override;

 private:
  QWidget* buildRows();
  QWidget* buildOutputTypeBar();
  void clickUsage(UsageBox box, bool wanted);
  void pressOutputType(int index);
  void refreshUsageAndTypes();
  QCoro::Task<> saveAndSend();

  DeviceSession& session_;
  SettingsAtOpening at_opening_;
  SettingsChoice choice_;
  RateField rate_;
  bool sending_ = false;

  RateLineEdit* rate_edit_ = nullptr;
  QCheckBox* mag_box_ = nullptr;
  QCheckBox* accel_box_ = nullptr;
  QCheckBox* filter_box_ = nullptr;
  std::array<QPushButton*, kOutputTypeCount> type_buttons_{};
  QPushButton* close_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace zirn
