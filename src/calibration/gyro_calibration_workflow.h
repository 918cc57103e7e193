#pragma once
// The gyroscope calibration's talk with the sensor: the start, which has the
// sensor measure its own gyroscope bias, and the check that asks whether it
// succeeded and stores the result. The dialogs around them are the widgets'.

#include <QCoroTask>

namespace zirn {

class DeviceSession;

enum class GyroCheckOutcome { calibrated, notCalibrated };

// "$STOP" (logged), then "$GYCAL" (logged) on the next turn of the event
// loop, without waiting for it.
void startGyroCalibration(DeviceSession& session);

// After a pause of 1 s: "$GETCALINFO", then up to 5 s of short reads for
// the confirmation (a reply in pieces is joined), with the stream listener
// paused so it cannot take the reply. Shows the result (icon colour, status,
// the stopped look of GO / STOP), then "$SAVECAL" whatever the result. A
// failing port ends the check as not calibrated and is reported as the
// sensor's loss.
QCoro::Task<GyroCheckOutcome> checkGyroCalibration(DeviceSession& session);

}  // namespace zirn
