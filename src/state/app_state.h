#pragma once
// The shared state, in owned parts: each workflow or view takes the part it
// needs. Plain fields, read and written on the UI thread only; views redraw
// from them on their timers.

#include "state/app_info.h"
#include "state/calibration_data.h"
#include "state/connection_state.h"
#include "state/console_state.h"
#include "state/device_identity.h"
#include "state/device_settings.h"
#include "state/live_samples.h"
#include "state/scan_result.h"
#include "state/view_state.h"

namespace zirn {

struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  ScanResult scan;
  DeviceIdentity identity;
  DeviceSettings settings;
  CalibrationData calibration;
  LiveSamples samples;
  ConnectionState connection;
  ViewState view;
  ConsoleState console;
  AppInfo app;
};

}  // namespace zirn
