#pragma once
// Alignment of the corrected magnetometer with the corrected accelerometer:
// three rotation angles and the one constant angle between gravity and the
// Earth's field, found by a fixed-length simplex search.

#include "calibration/calibration_outcome.h"

#include <Eigen/Core>

#include <array>
#include <functional>
#include <span>

namespace zirn {

// α, β, γ in radians, δ in degrees.
using AlignmentParams = std::array<double, 4>;
using Simplex = std::array<AlignmentParams, 5>;

// Index-aligned samples of both sensors.
struct SampleLists {
  std::span<const double> magX, magY, magZ, accX, accY, accZ;
};

// Offsets and shape matrices of the two ellipsoid fits.
struct SensorCorrections {
  Eigen::RowVector3d mag_offset;
  Eigen::Matrix3cd mag_shape;
  Eigen::RowVector3d acc_offset;
  Eigen::Matrix3cd acc_shape;
};

class CalibrationLoss {
 public:
  // Fails when the six lists differ in length.
  static Outcome<CalibrationLoss> create(const SampleLists& samples, const SensorCorrections& corrections);

  // Σ (θᵢ − δ)² over the samples in index order, θᵢ being the angle between
  // corrected gravity and the corrected, rotated field. Stores the combined
  // magnetometer matrix of x.
  double loss(const AlignmentParams& x);

  const Eigen::Matrix3d& combinedMatrix() const { return combined_; }

 private:
  CalibrationLoss() = default;

  // Independent of x, so worked out once: the real magnetometer shape, the
  // corrected accelerometer rows with their norms, and the magnetometer rows
  // minus their offset.
  Eigen::Matrix3d mag_shape_real_;
  Eigen::ArrayXd ax_, ay_, az_, a_norm_;
  Eigen::ArrayXd mx_, my_, mz_;
  // Scratch of one evaluation: the corrected field and the cosines.
  Eigen::ArrayXd m0_, m1_, m2_, cosine_;
  Eigen::Matrix3d combined_ = Eigen::Matrix3d::Zero();

  // The search asks again and again for the losses of the same few vertices
  // (twenty times per iteration while sorting them): the latest evaluations
  // are kept, each with the matrix it stored, and a point asked again gets
  // exactly what evaluating it once more would give.
  struct Evaluated {
    AlignmentParams x{};
    double loss = 0.0;
    Eigen::Matrix3d combined;
    bool filled = false;
  };
  double evaluate(const AlignmentParams& x);
  std::array<Evaluated, 8> recent_{};
  std::size_t next_recent_ = 0;
};

struct SearchResult {
  AlignmentParams minimum{};  // row 0 after the last iteration
  Simplex simplex{};
  long long evaluations = 0;
};

using AlignmentLoss = std::function<double(const AlignmentParams&)>;

inline constexpr int kSearchIterations = 1000;

// Simplex search with five vertices and a fixed number of iterations. Zero
// elements of x0 start at 0.00025 so that every vertex moves.
SearchResult searchAlignment(const AlignmentLoss& loss, AlignmentParams x0, int iterations = kSearchIterations);
SearchResult searchAlignment(CalibrationLoss& loss, AlignmentParams x0, int iterations = kSearchIterations);

}  // namespace zirn
