#include "settings/settings_workflow.h"

#include "connection/device_session.h"
#include "state/app_state.h"
#include "state/workflow_wait.h"

namespace zirn {

namespace {

void commitChoice(AppState& state, const SettingsChoice& choice, int divider) {
  state.odr_selected = choice.rate_hz;
  state.stream_mode_setting = choice.speed;
  state.accel_range = choice.accel_range_g;
  state.gyro_range = choice.gyro_range_dps;
  state.output_config = choice.output_mask;
  state.odr = choice.rate_hz;
  state.odr_divider = divider;
}

void applyChange(AppState& state, SaveStateChange change, const SettingsSavePlan& plan) {
  switch (change) {
    case SaveStateChange::None:
      break;
    case SaveStateChange::SpeedModeApplied:
      state.stream_mode = state.stream_mode_setting;
      break;
    case SaveStateChange::GraphTimeWindowReset:
      state.graph_timer_min = state.graph_timer_min_imu = plan.graph_time_minimum;
      state.attitude_graph_oldest = state.measurement_graph_oldest = 0.0;
      break;
    case SaveStateChange::AccelGraphLimitSet:
      state.accel_graph_limit = state.accel_range;
      break;
    case SaveStateChange::GyroGraphLimitSet:
      state.gyro_graph_limit = state.gyro_range;
      break;
  }
}

}  // namespace

SettingsAtOpening rememberSettings(const AppState& state) {
  return {state.odr_label,          state.speed_type_label,   state.gyro_range_label, state.accel_range_label,
          state.selected_output_data_types, state.output_types_label, state.accel_usage,
          state.filter_usage,       state.mag_usage,          state.mag_usage_label};
}

void restoreSettings(AppState& state, const SettingsAtOpening& saved) {
  state.odr_label = saved.rate_label;
  state.speed_type_label = saved.speed_label;
  state.gyro_range_label = saved.gyro_range_label;
  state.accel_range_label = saved.accel_range_label;
  state.selected_output_data_types = saved.output_types;
  state.output_types_label = saved.output_types_label;
  state.accel_usage = saved.accel_usage;
  state.filter_usage = saved.filter_usage;
  state.mag_usage = saved.mag_usage;
  state.mag_usage_label = saved.mag_usage_label;
}

SettingsChoice choiceFromState(const AppState& state) {
  SettingsChoice choice;
  choice.rate_hz = state.odr_selected;
  choice.speed = state.stream_mode_setting == StreamMode::binary ? StreamMode::binary : StreamMode::text;
  choice.output_mask = int(state.output_config);
  choice.accel_range_g = state.accel_range;
  choice.gyro_range_dps = state.gyro_range;
  choice.usage = {state.mag_usage, state.accel_usage, state.filter_usage};
  return choice;
}

QCoro::Task<> sendSettings(DeviceSession& session, SettingsChoice choice) {
  AppState& state = session.state;
  const SettingsSavePlan plan = planSettingsSave(choice);
  state.resetRollingLists();
  commitChoice(state, choice, plan.divider);
  for (const SettingsSaveStep& step : plan.steps) {
    applyChange(state, step.change, plan);
    if (!step.command.empty()) session.link.send(step.command);
    co_await waitFor(kSettingsStepPause);
  }
}

}  // namespace zirn
