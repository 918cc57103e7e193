#pragma once

namespace zirn {

class DeviceSession;

// The views follow the sensor being connected: choosing a port restores
// their tooltips, the identity reply's model sets locks, panels and colours.
// The window sets this up; a test without one calls it itself.
void followDeviceModel(DeviceSession& session);

}  // namespace zirn
