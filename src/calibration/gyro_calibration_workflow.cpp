/*
 * Starts the sensor's gyroscope calibration and later asks for its result, shows it and has it
 * saved. The two entry points share only the session: starting returns at once, and the check runs
 * as a coroutine that holds the link exclusively from the question to the end of the save. Port
 * failures are gathered in a flag and reported once, after the link is released.
 */
#include "calibration/gyro_calibration_workflow.h"

#include "calibration/gyro_calibration_check.h"
#include "calibration/answer_dropping_write.h"
#include "connection/device_session.h"
#include "connection/streaming_control.h"
#include "serial/sensor_commands.h"
#include "serial/settings_commands.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <QElapsedTimer>
#include <QPointer>

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

constexpr auto kPauseBeforeCheck = 1000ms;
constexpr int kSaveReplyBytes = 600;
constexpr int kSaveReplyTimeoutMs = 100;

void showOutcome(AppState& state, GyroCheckOutcome outcome) {
  showStopped(state.connection);
  const bool calibrated = outcome == GyroCheckOutcome::calibrated;
  state.view.gyroscope_calibration_icon_color = calibrated ? colours::green : colours::red;
  state.calibration.gyro_calibration_status = calibrated ? "Calibrated." : "Not Calibrated!";
}

// Reads until a confirmation is complete or the time is up. The deadline
// follows the workflow clock, as the pauses do.
QCoro::Task<bool> awaitConfirmation(LinkSection& section) {
  // A time scale of 0.1 would shorten 5000 ms to 500 ms. The clock is tested only between reads,
  // so a read begun just before the deadline still counts.
  const qint64 deadline_ms = qint64(kCalInfoWaitMs * workflowTimeScale());
  CalInfoReplyCheck check;
  QElapsedTimer since_asked;
  section.write(commands::getCalInfo());
  since_asked.start();
  while (since_asked.elapsed() < deadline_ms) {
    if (check.feed(co_await section.read(kCalInfoReadBytes, kCalInfoReadTimeoutMs))) co_return true;
  }
  co_return false;
}

// Sends "$GYCAL" once the loop has turned: after "$STOP", never before it.
QCoro::Task<> sendGyCalSoon(QPointer<SensorLink> link) {
  // Even a zero wait suspends the coroutine, so the link may be destroyed before it resumes; the
  // QPointer is then null and nothing is sent.
  co_await waitFor(0ms);
  if (link) link->send(commands::gyCal());
}

}  // namespace

void startGyroCalibration(DeviceSession& session) {
  session.link.send(stopCommand());
  sendGyCalSoon(&session.link);
}

QCoro::Task<GyroCheckOutcome> checkGyroCalibration(DeviceSession& session) {
  co_await waitFor(kPauseBeforeCheck);
  GyroCheckOutcome outcome = GyroCheckOutcome::notCalibrated;
  bool port_failed = false;
  LinkSection section = co_await session.link.exclusive();
  try {
    if (co_await awaitConfirmation(section)) outcome = GyroCheckOutcome::calibrated;
  } catch (const PortError&) {
    // A handler cannot contain co_await, so the failure is only noted here and the remaining
    // exchange runs after the try block.
    port_failed = true;  // no confirmation: the outcome stays
  }
  // The result is shown before the save, so the user does not wait for that answer to see it.
  showOutcome(session.state, outcome);
  if (!co_await writeDroppingAnswer(section, commands::saveCal(), kSaveReplyBytes, kSaveReplyTimeoutMs))
    port_failed = true;
  section.end();
  if (port_failed) reportLostDuringExchange(session);
  co_return outcome;
}

}  // namespace zirn
