/*
 * Connects the settings dialog to the application's state and the sensor. rememberSettings and
 * restoreSettings form a pair around an open dialog, the first copying the shown settings and the
 * second writing them back and rebuilding two labels. choiceFromState gives the dialog its working
 * values. sendSettings takes the finished choice, stores it in the state, and then walks the plan
 * step by step, giving control back to the event loop during each pause.
 */
#include "settings/settings_workflow.h"

#include "connection/device_session.h"
#include "serial/output_types.h"
#include "settings/usage_interlocks.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

namespace zirn {

namespace {

// The rate is stored as chosen in both odr_selected and odr, while the divider holds the truncated
// quotient, for example 51 and 20. stream_mode is left alone here; it follows in its own step.
void commitChoice(AppState& state, const SettingsChoice& choice, int divider) {
  state.settings.odr_selected = choice.rate_hz;
  state.settings.stream_mode_setting = choice.speed;
  state.settings.accel_range = choice.accel_range_g;
  state.settings.gyro_range = choice.gyro_range_dps;
  state.settings.output_config = choice.output_mask;
  state.settings.odr = choice.rate_hz;
  state.settings.odr_divider = divider;
}

// Speed and ranges are read from the settings, not from the plan, so commitChoice must have run
// first.
void applyChange(AppState& state, SaveStateChange change, const SettingsSavePlan& plan) {
  switch (change) {
    case SaveStateChange::None:
      break;
    case SaveStateChange::SpeedModeApplied:
      state.settings.stream_mode = state.settings.stream_mode_setting;
      break;
    case SaveStateChange::GraphTimeWindowReset:
      // Both graph minimums take the same value, -5 at 51 Hz.
      state.view.graph_timer_min = state.view.graph_timer_min_imu = plan.graph_time_minimum;
      state.view.attitude_graph_oldest = state.view.measurement_graph_oldest = 0.0;
      break;
    case SaveStateChange::AccelGraphLimitSet:
      state.view.accel_graph_limit = state.settings.accel_range;
      break;
    case SaveStateChange::GyroGraphLimitSet:
      state.view.gyro_graph_limit = state.settings.gyro_range;
      break;
  }
}

}  // namespace

SettingsAtOpening rememberSettings(const DeviceSettings& settings) {
  // The values go in by position, in the order SettingsAtOpening declares them: gyro before accel,
  // and accel, filter, mag for the flags. Swapping two of the same type would still compile and
  // restore the wrong setting.
  return {settings.odr_label,   settings.speed_type_label, settings.gyro_range_label,
          settings.accel_range_label, settings.selected_output_data_types, settings.accel_usage,
          settings.filter_usage, settings.mag_usage};
}

void restoreSettings(DeviceSettings& settings, const SettingsAtOpening& saved) {
  settings.odr_label = saved.rate_label;
  settings.speed_type_label = saved.speed_label;
  settings.gyro_range_label = saved.gyro_range_label;
  settings.accel_range_label = saved.accel_range_label;
  settings.selected_output_data_types = saved.output_types;
  settings.accel_usage = saved.accel_usage;
  settings.filter_usage = saved.filter_usage;
  settings.mag_usage = saved.mag_usage;
  // Said afresh from the flags put back: at opening they may not have agreed
  // (both are empty before the first connect, and a typed output command
  // leaves DQ and DV out of the text).
  settings.output_types_label = outputTypesFromMask(maskFromOutputTypes(settings.selected_output_data_types)).label;
  settings.mag_usage_label = magnetometerUsageLabel(settings.mag_usage);
}

SettingsChoice choiceFromState(const DeviceSettings& settings) {
  SettingsChoice choice;
  choice.rate_hz = settings.odr_selected;
  choice.speed = settings.stream_mode_setting == StreamMode::binary ? StreamMode::binary : StreamMode::text;
  choice.output_mask = int(settings.output_config);
  choice.accel_range_g = settings.accel_range;
  choice.gyro_range_dps = settings.gyro_range;
  // Magnetometer comes first here, unlike the flags in SettingsAtOpening.
  choice.usage = {settings.mag_usage, settings.accel_usage, settings.filter_usage};
  return choice;
}

// The choice is taken by value because the coroutine suspends and a caller's object could be gone
// by then; the session is a reference and must outlive the whole sequence.
QCoro::Task<> sendSettings(DeviceSession& session, SettingsChoice choice) {
  AppState& state = session.state;
  const SettingsSavePlan plan = planSettingsSave(choice);
  state.samples.resetRollingLists();
  commitChoice(state, choice, plan.divider);
  for (const SettingsSaveStep& step : plan.steps) {
    // The change precedes the send, so the state already has the new speed or limit when the
    // command goes out.
    applyChange(state, step.change, plan);
    if (!step.command.empty()) session.link.send(step.command);
    // A step without a command pauses too, so the eight steps bring eight pauses, 400 ms in all.
    co_await waitFor(kSettingsStepPause);
  }
}

}  // namespace zirn
