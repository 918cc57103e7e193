/*
 * Works out the tumbling device's pose at a requested time directly from that time, with no
 * step-by-step integration. Three turns at constant rate are multiplied into one rotation, from
 * which the roll, pitch, yaw and body rates are read. hold and release never touch the pose; they
 * shift the clock that at() feeds to the turns.
 */
#include "simulator/sensor_motion.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zirn::sim {

namespace {
// body_to_world = Rz(heading) * Rx(tip) * Rz(spin), each at a constant rate.
constexpr double kHeading0 = 0.7, kHeadingRate = 0.05;
constexpr double kTip0 = 0.3, kTipRate = 0.11;
constexpr double kSpin0 = 0.2, kSpinRate = 0.8;
}  // namespace

Eigen::Vector3d earthFieldNed() {
  const double dip = kDipDegrees * std::numbers::pi / 180.0;
  return kFieldStrengthMilliGauss * Eigen::Vector3d(std::cos(dip), 0.0, std::sin(dip));
}

Eigen::Vector3d restingSpecificForceNed() { return {0.0, 0.0, -1.0}; }

Eigen::Matrix3d bodyToWorld(double roll, double pitch, double yaw) {
  return (Eigen::AngleAxisd(yaw, Eigen::Vector3d::UnitZ()) * Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitY()) *
          Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitX()))
      .toRotationMatrix();
}

void SensorMotion::hold(double t) {
  // A second hold while already held keeps the first time, so the pose doesn't jump.
  if (!held_since_) held_since_ = t;
}

void SensorMotion::release(double t) {
  if (!held_since_) return;
  time_held_ += std::max(0.0, t - *held_since_);
  held_since_.reset();
}

Pose SensorMotion::at(double t) const {
  // Held from 10 s and released at 15 s, time_held_ becomes 5: the clock reads 10 throughout the
  // hold, 10 at release and 15 at 20 s.
  t = still_ ? 0.0 : (held_since_ ? *held_since_ : t) - time_held_;
  const double rate_scale = moving() ? 1.0 : 0.0;
  const Eigen::Matrix3d heading = Eigen::AngleAxisd(kHeading0 + kHeadingRate * t, Eigen::Vector3d::UnitZ()).toRotationMatrix();
  const Eigen::Matrix3d tip = Eigen::AngleAxisd(kTip0 + kTipRate * t, Eigen::Vector3d::UnitX()).toRotationMatrix();
  const Eigen::Matrix3d spin = Eigen::AngleAxisd(kSpin0 + kSpinRate * t, Eigen::Vector3d::UnitZ()).toRotationMatrix();

  Pose pose;
  pose.body_to_world = heading * tip * spin;
  const Eigen::Matrix3d& r = pose.body_to_world;
  pose.roll = std::atan2(r(2, 1), r(2, 2));
  // Rounding can leave r(2, 0) a hair outside [-1, 1], where asin would give NaN.
  pose.pitch = -std::asin(std::clamp(r(2, 0), -1.0, 1.0));
  pose.yaw = std::atan2(r(1, 0), r(0, 0));
  // Each constant-rate turn, carried into the device frame.
  pose.rate_body = rate_scale * (spin.transpose() * (tip.transpose() * (kHeadingRate * Eigen::Vector3d::UnitZ()) +
                                                      kTipRate * Eigen::Vector3d::UnitX()) +
                                 kSpinRate * Eigen::Vector3d::UnitZ());
  return pose;
}

}  // namespace zirn::sim
