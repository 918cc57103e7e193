/*
 * Moves the six accelerometer parameters between the calibration data, the dialog's editing state
 * and the sensor. An edit starts as a copy of values and texts, so typing leaves the calibration
 * data alone until one of the functions here writes back. The texts can be kept or restored
 * without touching the values, and sending stores the values without touching the texts. Index i
 * has to mean the same parameter in both field lists, in the edit and in the command.
 */
#include "calibration/accel_parameters_workflow.h"

#include "calibration/answer_dropping_write.h"
#include "connection/device_session.h"
#include "serial/settings_commands.h"
#include "state/app_state.h"
#include "state/calibration_data.h"
#include "state/workflow_wait.h"

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

constexpr auto kPauseBeforeSave = 100ms;
constexpr int kSaveReplyBytes = 30;
constexpr int kSaveReplyTimeoutMs = 100;

// The parameters' fields in row order, for const or changeable data.
template <class Calibration>
auto valueFields(Calibration& c) {
  // Pointers into c, so the array must not outlive it; a const c gives pointers to const, which
  // lets one list serve both reading and writing.
  return std::array{&c.accel_Ox, &c.accel_Oy, &c.accel_Oz, &c.accel_thetax, &c.accel_thetay, &c.accel_thetaz};
}

template <class Calibration>
auto textFields(Calibration& c) {
  return std::array{&c.accel_Ox_text,     &c.accel_Oy_text,     &c.accel_Oz_text,
                    &c.accel_thetax_text, &c.accel_thetay_text, &c.accel_thetaz_text};
}

}  // namespace

std::array<double, kAccelParameterCount> AccelParameterEdit::values() const {
  std::array<double, kAccelParameterCount> v{};
  for (int i = 0; i < kAccelParameterCount; ++i) v[i] = inputs[i].value();
  return v;
}

AccelParameterEdit beginAccelParameterEdit(const CalibrationData& calibration) {
  const auto values = valueFields(calibration);
  const auto texts = textFields(calibration);
  auto input = [&](int i) { return AccelParameterInput(*texts[i], *values[i]); };
  // AccelParameterInput has no default constructor, so all six inputs are built inside the braces,
  // while the opening texts start empty and are filled by the loop.
  AccelParameterEdit edit{{input(0), input(1), input(2), input(3), input(4), input(5)}, {}};
  for (int i = 0; i < kAccelParameterCount; ++i) edit.texts_at_opening[i] = *texts[i];
  return edit;
}

void keepAccelParameterTexts(CalibrationData& calibration, const AccelParameterEdit& edit) {
  const auto texts = textFields(calibration);
  for (int i = 0; i < kAccelParameterCount; ++i) *texts[i] = edit.inputs[i].text();
}

void restoreAccelParameterTexts(CalibrationData& calibration, const AccelParameterEdit& edit) {
  const auto texts = textFields(calibration);
  for (int i = 0; i < kAccelParameterCount; ++i) *texts[i] = edit.texts_at_opening[i];
}

QCoro::Task<> sendAccelParameters(DeviceSession& session, std::array<double, kAccelParameterCount> values) {
  const auto fields = valueFields(session.state.calibration);
  // Stored before the first suspension, so the calibration data holds the new values whatever
  // happens on the port afterwards. The session is held by reference across the waits and must
  // outlive the task.
  for (int i = 0; i < kAccelParameterCount; ++i) *fields[i] = values[i];
  session.link.send(commands::setAccelParams(values));
  co_await waitFor(kPauseBeforeSave);
  co_await writeAloneDroppingAnswer(session, commands::saveCal(), kSaveReplyBytes, kSaveReplyTimeoutMs);
}

}  // namespace zirn
