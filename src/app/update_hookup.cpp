#include "app/update_hookup.h"

#include "look/icons.h"
#include "look/theme.h"
#include "app/main_window.h"
#include "serial/sensor_commands.h"
#include "serial/sensor_link.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QLayout>
#include <QToolButton>

namespace zirn {

UpdatePortActions updatePortActionsFor(SensorLink& link) {
  UpdatePortActions actions;
  actions.stopStreamSilently = [&link]() -> QCoro::Task<> {
    if (!link.isOpen()) co_return;
    try {
      // Nothing is logged. The reply is whatever the stream still sends; it
      // is dropped here, inside the section, so the decoder never sees it.
      LinkSection section = co_await link.exclusive();
      section.write(stopCommand());
      co_await section.read(600, 1000);
    } catch (const PortError&) {
      // The version check goes on; the connection check reports a lost port.
    }
  };
  return actions;
}

void exitApplication(int exit_code) { QCoreApplication::exit(exit_code); }

UpdateHookup::UpdateHookup(UpdateSettings settings, UpdatePortActions ports, QuitApplication quit)
    : checker_(std::move(settings), kAppVersion), flow_(checker_, state_, std::move(ports), std::move(quit)) {}

QCoro::Task<> UpdateHookup::runStartupCheck() { co_await checker_.startupCheck(state_); }

void UpdateHookup::attachTo(MainWindow& window) {
  if (auto* place = window.findChild<QWidget*>("check_for_updates_button_place")) {
    QToolButton* button = flow_.makeButton(materialIcon(icon::update, qcolour(ZIRN_color), 25), place);
    place->layout()->addWidget(button);
  }
  flow_.alertLater(&window);
}

}  // namespace zirn
