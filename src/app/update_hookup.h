#pragma once
// The update check as the application runs it: once before the window
// opens, then the button in the console panel and the alert after each
// build of the home screen.

#include "update/update_check.h"
#include "update/widgets/update_flow.h"

#include <QCoroTask>

namespace zirn {

class SensorLink;
class MainWindow;

// The button's port actions, through the one link to the sensor.
UpdatePortActions updatePortActionsFor(SensorLink& link);

// Ends the event loop with `exit_code`; main returns it.
void exitApplication(int exit_code);

class UpdateHookup {
 public:
  UpdateHookup(UpdateSettings settings, UpdatePortActions ports, QuitApplication quit = exitApplication);

  // Never fails outward; bounded by the settings' start-up limit.
  QCoro::Task<> runStartupCheck();
  // Puts the button into the console panel's place for it and schedules the alert.
  void attachTo(MainWindow& window);

  UpdateState& state() { return state_; }
  UpdateFlow& flow() { return flow_; }

 private:
  UpdateState state_;
  UpdateChecker checker_;
  UpdateFlow flow_;
};

}  // namespace zirn
