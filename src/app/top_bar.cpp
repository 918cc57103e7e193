/*
 * Lays out the row of control groups and wires the CSV logger between the session and the logging
 * group. Decoded samples go from the session's stream straight to the logger, and the logger's
 * error lines go back to the console log. The lambdas refer to the state inside the session, so
 * the session must outlive the bar.
 */
#include "app/top_bar.h"

#include "calibration/widgets/calibration_group.h"
#include "calibration/widgets/magnetic_calibration_flow.h"
#include "connection/device_session.h"
#include "connection/widgets/go_stop_group.h"
#include "connection/widgets/port_drop_down.h"
#include "connection/widgets/scan_all_ports_button.h"
#include "logging/csv_logger.h"
#include "logging/widgets/logging_group.h"
#include "look/theme.h"
#include "settings/widgets/device_settings_buttons.h"
#include "state/console_log.h"
#include "visualization/widgets/visualization_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zirn {

TopBar::TopBar(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("TopBarHomePage");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);

  row->addWidget(new ScanAllPortsButton(session_, progress_dots, this));  // 1
  row->addSpacing(8);
  row->addWidget(new PortDropDown(session_, this));         // 2
  row->addSpacing(24);
  row->addWidget(new VisualizationGroup(session_.state, this));            // 3
  row->addWidget(new GoStopGroup(session_, this));            // 4
  auto* calibration = new CalibrationGroup(session_, this);
  // The window is looked up when the request arrives, not now, because the bar may still be placed
  // under another parent after construction.
  connect(calibration, &CalibrationGroup::magneticCalibrationRequested, this,
          [this] { runMagneticCalibration(session_, window()); });
  row->addWidget(calibration);  // 5
  AppState& state = session_.state;
  // The logger has to exist before the connections below and before the logging group, which takes
  // it by reference. As a child of the bar it is deleted with it.
  logger_ = new CsvLogger(QString::fromStdString(state.app.log_folder), this);
  connect(logger_, &CsvLogger::errorLine, this, [&state](const QString& line) { logError(state.console, line.toStdString()); });
  // Every complete sample instant, as the stream receiver announces it.
  connect(&session_.stream, &StreamReceiver::samplesDecoded, logger_, &CsvLogger::appendSamples);
  // A connect may set the latest attitude itself (to zero for a model
  // without one); the rows follow the device's latest values.
  connect(&session_, &DeviceSession::modelIdentified, logger_, [this, &state] {
    // The three angles are read when the signal arrives, so the logger starts from the values the
    // state holds at that moment.
    logger_->carryAttitude(state.samples.roll, state.samples.pitch, state.samples.yaw);
  });
  // The identity reply and the folder are passed as functions that read the state when called, so
  // the group gets the current values rather than those from construction, when no sensor may have
  // answered yet.
  row->addWidget(new LoggingGroup(
      *logger_, [&state] { return state.identity.id_reply; }, [&state] { return QString::fromStdString(state.app.log_folder); },
      this));  // 6

  // 7: the rest of the width, content at the right end.
  auto* end = new QWidget(this);
  end->setObjectName("information_and_settings");
  auto* column = new QVBoxLayout(end);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(QString(), end));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(new InformationButton(session_, end));
  buttons->addWidget(new SettingsButton(session_, end));
  column->addLayout(buttons);
  // The other items have no stretch, so this one takes the spare width.
  row->addWidget(end, 1);
}

}  // namespace zirn
