#include "app/top_bar_home_page.h"

#include "app/theme.h"
#include "console/console_log.h"
#include "logging/csv_logger.h"
#include "logging/widgets/logging_group.h"
#include "serial/widgets/com_port_select_drop_down.h"
#include "serial/widgets/go_and_stop_container.h"
#include "serial/widgets/scan_all_ports_button.h"
#include "state/app_state.h"
#include "visualization/widgets/visualization_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zirn {

namespace {
// A named, empty place for a group that a later change fills in.
QWidget* place(const char* object_name, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(object_name);
  return w;
}
}  // namespace

TopBarHomePage::TopBarHomePage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName("TopBarHomePage");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);

  row->addWidget(new ScanAllPortsButton(state_, progress_dots, this));  // 1
  row->addSpacing(8);
  row->addWidget(new ComPortSelectDropDown(state_, this));         // 2
  row->addSpacing(24);
  row->addWidget(new VisualizationGroup(state_, this));            // 3
  row->addWidget(new GoAndStopContainer(state_, this));            // 4
  row->addWidget(place("Gyro_and_mag_calibration_container", this));  // 5
  logger_ = new CsvLogger(QString::fromStdString(state_.log_folder), this);
  connect(logger_, &CsvLogger::errorLine, this, [this](const QString& line) { logError(state_, line.toStdString()); });
  row->addWidget(new LoggingGroup(
      *logger_, [this] { return state_.id_reply; }, [this] { return QString::fromStdString(state_.log_folder); },
      this));  // 6

  // 7: the rest of the width, content at the right end.
  auto* end = new QWidget(this);
  end->setObjectName("information_and_settings");
  auto* column = new QVBoxLayout(end);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(QString(), end));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(place("information_button", end));
  buttons->addWidget(place("settings_button", end));
  column->addLayout(buttons);
  row->addWidget(end, 1);
}

}  // namespace zirn
