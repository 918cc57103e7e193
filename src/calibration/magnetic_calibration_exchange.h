#pragma once
// The magnetic calibration's steps that talk to the sensor or take time, in
// the order the calibration runs them. Each is awaited by the calibration's
// flow; reads, the solver and the pauses run off the UI thread, so the window
// keeps drawing. A pulled cable surfaces as PortError from the step it hit.

#include "calibration/calibration_solver.h"
#include "calibration/magnetic_collection.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>

namespace zirn {

struct AppState;
class LinkSection;

// "$STOP\r\n" with its reply dropped, then the four reconfiguration steps.
// A reply that is not exactly the one expected logs the step's error line
// and sends none of the later steps. True when all four matched.
QCoro::Task<bool> reconfigureForCalibration(AppState& state, LinkSection& section);

// What the application shows once the user has started a calibration: the
// sensor will be left at 16 Hz in a state only a reconnect reads back.
void showAwaitingReconnect(AppState& state);

// Writes "$GO\r\n", empties the sample lists and reads until `collection`
// ends (its calls are made, it was cancelled, or the sensor fell silent).
// Each sample goes to the sample lists and the latest values as it comes;
// `progress` runs after every read. `collection` counts time from "$GO".
QCoro::Task<> collectCalibrationSamples(AppState& state, LinkSection& section, MagneticSampleCollection& collection,
                                        const std::function<void()>& progress);

// The magnetometer fit, the accelerometer fit and the alignment search, on
// a pool thread; nothing touches the state meanwhile.
QCoro::Task<Outcome<CalibrationSolution>> solveOffTheUiThread(CalibrationSamples samples);

// The solution into the state's calibration fields, then the coefficient
// block packed from them between two 200 ms pauses.
QCoro::Task<Outcome<QByteArray>> storeAndPack(AppState& state, const CalibrationSolution& solution);

// "$SETCALIBCOEFF\r\n", the block in one write, "\r\n", then "$STOP\r\n",
// "$SETRAWDATA,0\r\n" and "$SAVECAL\r\n" with their pauses; replies are
// read and dropped.
QCoro::Task<> sendCoefficientBlock(LinkSection& section, QByteArray block);

}  // namespace zirn
