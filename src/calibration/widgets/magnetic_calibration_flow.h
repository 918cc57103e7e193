#pragma once
// The Magnetic Calibration button's run: ask, reconfigure the sensor for
// raw IMU lines, collect while the user turns the device, solve, send and
// store the coefficient block, and ask the user to reconnect.

#include <QCoroTask>

class QWidget;

namespace zirn {

class DeviceSession;

// Does nothing without a connected sensor. Dialogs open over `dialogParent`.
// A pulled cable ends the run with the connection marked lost and no dialog
// left open; Cancel during collection or solving sends only "$STOP\r\n".
QCoro::Task<> runMagneticCalibration(DeviceSession& session, QWidget* dialogParent);

}  // namespace zirn
