#pragma once
// How the simulated device moves, and the world it moves in. World frame:
// north, east, down. Device frame: forward, right, down, so a device lying
// level reads (0, 0, -1) g.

#include <Eigen/Core>

#include <optional>

namespace zirn::sim {

inline constexpr double kFieldStrengthMilliGauss = 480.0;
inline constexpr double kDipDegrees = 60.0;

// The Earth's field at the site, pointing north and dipping below the horizon.
Eigen::Vector3d earthFieldNed();
// What an accelerometer at rest measures, in g: the reaction to gravity.
Eigen::Vector3d restingSpecificForceNed();

// Roll about x, then pitch about y, then yaw about z (applied yaw first).
Eigen::Matrix3d bodyToWorld(double roll, double pitch, double yaw);

struct Pose {
  double roll = 0.0;  // rad, each in (-pi, pi]
  double pitch = 0.0;
  double yaw = 0.0;
  Eigen::Matrix3d body_to_world = Eigen::Matrix3d::Identity();
  Eigen::Vector3d rate_body = Eigen::Vector3d::Zero();  // rad/s
};

// A slow tumble through every orientation, about the device's own centre (so
// there is no linear acceleration): the device spins about its z axis while
// that axis tips over end to end and the whole slowly turns about the
// vertical. Gravity and the field, seen from the device, spiral over the
// whole sphere, so half a minute of turning is enough to calibrate on. At
// most about 50 degrees per second.
class SensorMotion {
 public:
  explicit SensorMotion(bool still = false) : still_(still) {}
  // Asked for times from the last hold or release on.
  Pose at(double t) const;

  // From t on the device lies still where it is, as a user holds it for a
  // gyroscope calibration; released, it turns on from the same pose.
  void hold(double t);
  void release(double t);
  bool moving() const { return !still_ && !held_since_; }

 private:
  bool still_;
  std::optional<double> held_since_;
  double time_held_ = 0.0;  // summed over earlier holds: the tumble's clock lags by it
};

}  // namespace zirn::sim
