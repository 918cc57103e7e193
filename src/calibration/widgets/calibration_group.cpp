/*
 * Builds the row of four calibration buttons and keeps their look in step with the application
 * state. The gyroscope, accelerometer and factory reset clicks start coroutines that run on after
 * the click handler has returned, whereas the magnetic click only emits a signal for its receiver
 * to act on. State changes are not announced to this widget; a timer polls them through refresh().
 */
#include "calibration/widgets/calibration_group.h"

#include "look/group_frame.h"
#include "look/theme.h"
#include "calibration/factory_reset.h"
#include "calibration/widgets/accel_parameters_dialog.h"
#include "calibration/widgets/calibration_question.h"
#include "calibration/widgets/gyro_calibration_flow.h"
#include "connection/device_session.h"
#include "look/state_icon_button.h"
#include "state/app_state.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace zirn {

namespace {

// Puts the status in brackets with no space before them: a status of "done" gives "Gyroscope
// Calibration(done)". Both places are filled in one pass, so a "%1" inside the status stays as it
// is.
QString statusTooltip(const char* what, const std::string& status) {
  return QString("%1(%2)").arg(what, QString::fromStdString(status));
}

// Asked whether or not a sensor is connected; "Yes" without an open port
// writes nothing.
QCoro::Task<> runFactoryReset(DeviceSession& session, QWidget* parent) {
  // Named, not a temporary inside the co_await: GCC 12 destroys such
  // temporaries twice.
  const CalibrationQuestion question{"factory_reset_dialog", "Factory Reset",
                                     "Do you want to reset sensor to factory default?", "Yes",
                                     "factory_reset_yes_button", "No", "factory_reset_no_button"};
  // No link is passed, so losing the sensor does not close this question, unlike the gyroscope's.
  const bool yes = co_await askCalibrationQuestion(parent, question);
  if (yes) co_await resetToFactoryDefaults(session);
}

}  // namespace

CalibrationGroup::CalibrationGroup(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("Gyro_and_mag_calibration_container");
  // A plain child widget does not paint its palette's window colour unless this is set.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, qcolour(ZIRN_color));
  setPalette(background);

  AppState& state = session_.state;
  gyroscope_ = new StateIconButton(calibration_glyph::gyroscope, state.view.gyroscope_calibration_icon_color, this);
  gyroscope_->setObjectName("gyroscope_calibration_button");
  magnetic_ = new StateIconButton(calibration_glyph::magnetic, state.view.magnetic_calibration_icon_color, this);
  magnetic_->setObjectName("magnetic_calibration_button");
  accelerometer_ =
      new StateIconButton(calibration_glyph::accelerometer, state.view.accelerometer_calibration_icon_color, this);
  accelerometer_->setObjectName("accelerometer_calibration_button");
  accelerometer_->setToolTip("Accelerometer Calibration(Parameters)");
  factory_reset_ = new StateIconButton(calibration_glyph::factoryReset, state.view.factory_reset_icon_color, this);
  factory_reset_->setObjectName("factory_reset_button");
  factory_reset_->setToolTip("Factory Reset");

  connect(gyroscope_, &QToolButton::clicked, this, [this] { runGyroCalibration(session_, window()); });
  // The connection is checked here because the run starts at the signal's receiver. The gyroscope
  // and accelerometer flows make the same check themselves, and the factory reset asks its
  // question regardless.
  connect(magnetic_, &QToolButton::clicked, this, [this] {
    if (session_.state.connection.sensor_connected) emit magneticCalibrationRequested();
  });
  connect(accelerometer_, &QToolButton::clicked, this, [this] { openAccelParametersDialog(session_, window()); });
  connect(factory_reset_, &QToolButton::clicked, this, [this] { runFactoryReset(session_, window()); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addLayout(captionAboveButtons(this, "Calibration", "Gyro_and_mag_calibration_caption",
                                     {gyroscope_, magnetic_, accelerometer_, factory_reset_}));
  row->addWidget(groupSeparator(this));

  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &CalibrationGroup::refresh);
  // Every 50 ms, so a changed status shows within about a twentieth of a second while the event
  // loop is free.
  timer->start(50);
  // Fills in the two status tooltips at once instead of leaving them empty until the first tick.
  refresh();
}

// Only the gyroscope and magnetic tooltips carry a status; the other two were fixed in the
// constructor. All four icons are refreshed.
void CalibrationGroup::refresh() {
  const AppState& state = session_.state;
  // An equal tooltip set again still sends its change event each tick.
  const auto setTip = [](QWidget* button, const QString& tip) {
    if (button->toolTip() != tip) button->setToolTip(tip);
  };
  setTip(gyroscope_, statusTooltip("Gyroscope Calibration", state.calibration.gyro_calibration_status));
  setTip(magnetic_, statusTooltip("Magnetic Calibration", state.calibration.mag_calibration_status));
  for (StateIconButton* b : {gyroscope_, magnetic_, accelerometer_, factory_reset_}) b->refresh();
}

}  // namespace zirn
