#pragma once
// The accelerometer parameter dialog's effect on the application: the six
// inputs as the dialog opens, what Close puts back, and "Save and Send
// Calibration" as one sequence.

#include "calibration/accel_parameter_input.h"

#include <QCoroTask>

#include <array>
#include <string>

namespace zirn {

struct CalibrationData;
class DeviceSession;

inline constexpr int kAccelParameterCount = 6;

// Offsets X, Y, Z, then scale factors X, Y, Z: the order of the dialog's
// rows, the command's fields and the sensor's reply.
struct AccelParameterEdit {
  std::array<AccelParameterInput, kAccelParameterCount> inputs;
  std::array<std::string, kAccelParameterCount> texts_at_opening;

  std::array<double, kAccelParameterCount> values() const;
};

// Each input shows the text last shown for its parameter and edits the
// value last read from or sent to the sensor.
AccelParameterEdit beginAccelParameterEdit(const CalibrationData& calibration);
// What each input shows now becomes the parameter's shown text.
void keepAccelParameterTexts(CalibrationData& calibration, const AccelParameterEdit& edit);
// Close: the shown texts go back to what they were at opening.
void restoreAccelParameterTexts(CalibrationData& calibration, const AccelParameterEdit& edit);

// The edited values become the parameters, go to the sensor with
// "$SETACCELPARAMS" (logged), and 100 ms later "$SAVECAL" stores them; its
// reply is read and dropped. Without an open port the line is only logged.
QCoro::Task<> sendAccelParameters(DeviceSession& session, std::array<double, kAccelParameterCount> values);

}  // namespace zirn
