#pragma once
// Connecting to the sensor chosen in the port drop-down, and the loss of
// the link afterwards.

#include <QCoroTask>

#include <string>

namespace zirn {

struct AppState;
class DeviceSession;

// The drop-down's value when the last scan found nothing.
inline const std::string kNoDeviceValue = "None";

// Runs when an entry of the port drop-down is chosen; `value` is its port
// name or "None". A sensor that does not answer properly leaves its port
// closed and an error line in the console; one that does is listened to.
QCoro::Task<> connectToSensor(DeviceSession& session, std::string value);

// The identity reply named `model`: the IMU-only model has no attitude, and
// whoever follows the model is told (DeviceSession::modelIdentified).
void identifyModel(DeviceSession& session, const std::string& model);

// The link reported its port failing: the sensor is gone.
void connectionLost(DeviceSession& session);

// Identity fields as they are with no sensor.
void forgetConnection(AppState& state);

}  // namespace zirn
