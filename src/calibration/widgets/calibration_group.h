#pragma once

#include <QWidget>

namespace zirn {

class DeviceSession;
class StateIconButton;

// Glyphs of the Material Design icon font for the four buttons.
namespace calibration_glyph {
inline constexpr char16_t gyroscope = 0xe90b;     // all_out
inline constexpr char16_t magnetic = 0xe57c;      // compass_calibration
inline constexpr char16_t accelerometer = 0xe9e4; // speed
inline constexpr char16_t factoryReset = 0xe8ba;  // settings_backup_restore
}  // namespace calibration_glyph

// "Calibration": gyroscope calibration, magnetic calibration, accelerometer
// parameters and factory reset. The gyroscope and magnetic buttons show the
// sensor's calibration state in their colour and tooltip.
class CalibrationGroup : public QWidget {
  Q_OBJECT
 public:
  explicit CalibrationGroup(DeviceSession& session, QWidget* parent = nullptr);

 signals:
  // The magnetic button was pressed with a sensor connected.
  void magneticCalibrationRequested();

 private:
  void refresh();

  DeviceSession& session_;
  StateIconButton* gyroscope_;
  StateIconButton* magnetic_;
  StateIconButton* accelerometer_;
  StateIconButton* factory_reset_;
};

}  // namespace zirn
