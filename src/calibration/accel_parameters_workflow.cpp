#include "calibration/accel_parameters_workflow.h"

#include "calibration/answer_dropping_write.h"
#include "connection/device_session.h"
#include "serial/settings_commands.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

#include <chrono>

using namespace std::chrono_literals;

namespace zirn {

namespace {

constexpr auto kPauseBeforeSave = 100ms;
constexpr int kSaveReplyBytes = 30;
constexpr int kSaveReplyTimeoutMs = 100;

// The parameters' fields in row order, for a const or a changeable state.
template <class State>
auto valueFields(State& s) {
  return std::array{&s.calibration.accel_Ox, &s.calibration.accel_Oy, &s.calibration.accel_Oz, &s.calibration.accel_thetax, &s.calibration.accel_thetay, &s.calibration.accel_thetaz};
}

template <class State>
auto textFields(State& s) {
  return std::array{&s.calibration.accel_Ox_text,     &s.calibration.accel_Oy_text,     &s.calibration.accel_Oz_text,
                    &s.calibration.accel_thetax_text, &s.calibration.accel_thetay_text, &s.calibration.accel_thetaz_text};
}

}  // namespace

std::array<double, kAccelParameterCount> AccelParameterEdit::values() const {
  std::array<double, kAccelParameterCount> v{};
  for (int i = 0; i < kAccelParameterCount; ++i) v[i] = inputs[i].value();
  return v;
}

AccelParameterEdit beginAccelParameterEdit(const AppState& state) {
  const auto values = valueFields(state);
  const auto texts = textFields(state);
  auto input = [&](int i) { return AccelParameterInput(*texts[i], *values[i]); };
  AccelParameterEdit edit{{input(0), input(1), input(2), input(3), input(4), input(5)}, {}};
  for (int i = 0; i < kAccelParameterCount; ++i) edit.texts_at_opening[i] = *texts[i];
  return edit;
}

void keepAccelParameterTexts(AppState& state, const AccelParameterEdit& edit) {
  const auto texts = textFields(state);
  for (int i = 0; i < kAccelParameterCount; ++i) *texts[i] = edit.inputs[i].text();
}

void restoreAccelParameterTexts(AppState& state, const AccelParameterEdit& edit) {
  const auto texts = textFields(state);
  for (int i = 0; i < kAccelParameterCount; ++i) *texts[i] = edit.texts_at_opening[i];
}

QCoro::Task<> sendAccelParameters(DeviceSession& session, std::array<double, kAccelParameterCount> values) {
  const auto fields = valueFields(session.state);
  for (int i = 0; i < kAccelParameterCount; ++i) *fields[i] = values[i];
  session.link.send(commands::setAccelParams(values));
  co_await waitFor(kPauseBeforeSave);
  co_await writeAloneDroppingAnswer(session, commands::saveCal(), kSaveReplyBytes, kSaveReplyTimeoutMs);
}

}  // namespace zirn
