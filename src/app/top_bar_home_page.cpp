/*
 * Lays out the row of control groups and connects the CSV logger to the application state through
 * a sample hook. The hook copies the state's current readings into one log sample and hands it to
 * the logger, while the logger's error lines go to the console log. The logging group gets the
 * same logger, so what it switches on or off decides whether the hook records anything.
 */
#include "app/top_bar_home_page.h"

#include "app/theme.h"
#include "calibration/widgets/calibration_group.h"
#include "console/console_log.h"
#include "logging/csv_logger.h"
#include "logging/log_sample.h"
#include "logging/widgets/logging_group.h"
#include "connection/device_session.h"
#include "connection/widgets/com_port_select_drop_down.h"
#include "connection/widgets/go_and_stop_container.h"
#include "connection/widgets/scan_all_ports_button.h"
#include "settings/widgets/device_settings_buttons.h"
#include "visualization/widgets/visualization_group.h"

#include <QHBoxLayout>

#include <chrono>
#include <QLabel>
#include <QVBoxLayout>

namespace zirn {

TopBarHomePage::TopBarHomePage(DeviceSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("TopBarHomePage");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);

  row->addWidget(new ScanAllPortsButton(session_, progress_dots, this));  // 1
  row->addSpacing(8);
  row->addWidget(new ComPortSelectDropDown(session_, this));         // 2
  row->addSpacing(24);
  row->addWidget(new VisualizationGroup(session_.state, this));            // 3
  row->addWidget(new GoAndStopContainer(session_, this));            // 4
  row->addWidget(new CalibrationGroup(session_, this));              // 5
  AppState& state = session_.state;
  // Created before the hook and the logging group, since both need the pointer. The bar is its
  // parent and owns it.
  logger_ = new CsvLogger(QString::fromStdString(state.log_folder), this);
  connect(logger_, &CsvLogger::errorLine, this, [&state](const QString& line) { logError(state, line.toStdString()); });
  // Every decoded sample while logging is on, with the time it was decoded.
  state.sample_hook = [logger = logger_](AppState& s) {
    // With logging off the hook returns before it reads the clock or copies a value, which keeps
    // the cost per sample small.
    if (!logger->isActive()) return;
    LogSample sample;
    // This is wall-clock time taken when the hook runs, so it follows changes to the system clock.
    sample.decodedAt = std::chrono::system_clock::now();
    sample.roll = s.roll, sample.pitch = s.pitch, sample.yaw = s.yaw;
    sample.gyroX = s.gyro_x, sample.gyroY = s.gyro_y, sample.gyroZ = s.gyro_z;
    sample.magX = s.mag_x, sample.magY = s.mag_y, sample.magZ = s.mag_z;
    sample.accX = s.acc_x, sample.accY = s.acc_y, sample.accZ = s.acc_z;
    sample.temperature = s.temperature;
    logger->appendSample(sample);
  };
  // The identity reply and the folder are read from the state at the time of the call, so a value
  // that changes after construction is still picked up.
  row->addWidget(new LoggingGroup(
      *logger_, [&state] { return state.id_reply; }, [&state] { return QString::fromStdString(state.log_folder); },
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
  // The stretch of 1 gives this widget the width the other groups leave over, and the stretch
  // inside it pushes its buttons to the right.
  row->addWidget(end, 1);
}

}  // namespace zirn
