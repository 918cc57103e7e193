#pragma once
// Checks shared by the magnetic calibration's widget and end-to-end tests.

#include "state/app_state.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace zirn::testing {

// The state a started calibration leaves shown, whether or not the sensor
// took the reconfiguration.
inline void expectAwaitingReconnect(const AppState& state) {
  EXPECT_EQ(state.settings.odr, 16.0);
  EXPECT_TRUE(state.settings.mag_usage);
  EXPECT_EQ(state.settings.mag_usage_label, "True");
  EXPECT_EQ(state.settings.odr_label, "Calibration");
  EXPECT_EQ(state.settings.speed_type_label, "Calibration");
  EXPECT_EQ(state.scan.selected_port_label, "Please Scan and Reconnect Sensor");
}

inline bool anyDialogOpen(const QWidget& window) {
  for (const QDialog* d : window.findChildren<QDialog*>())
    if (d->isVisible()) return true;
  return false;
}

}  // namespace zirn::testing
