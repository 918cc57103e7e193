/*
 * Finds the rotation that best keeps a constant angle between the corrected accelerometer and
 * magnetometer vectors. CalibrationLoss::create does the work that does not depend on the searched
 * point, loss() scores one point, and searchAlignment moves a five-vertex simplex over the four
 * parameters using those scores. Each loss() call also leaves its combined matrix behind, so the
 * order of calls decides which matrix a caller reads afterwards.
 */
#include "calibration/alignment_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace zirn {

namespace {

constexpr double kPi = 3.141592653589793;

// The weights are used as given; the callers pass pairs that sum to 1, which keeps the result on
// the line through a and b.
AlignmentParams combine(double wa, const AlignmentParams& a, double wb, const AlignmentParams& b) {
  AlignmentParams out;
  for (std::size_t e = 0; e < out.size(); ++e) out[e] = wa * a[e] + wb * b[e];
  return out;
}

AlignmentParams midpoint(const AlignmentParams& a, const AlignmentParams& b) {
  AlignmentParams out;
  for (std::size_t e = 0; e < out.size(); ++e) out[e] = (a[e] + b[e]) / 2.0;
  return out;
}

}  // namespace

// Copies what it needs out of the lists, so the spans only have to stay valid during this call.
Outcome<CalibrationLoss> CalibrationLoss::create(const SampleLists& s, const SensorCorrections& k) {
  const std::size_t n = s.magX.size();
  for (const auto list : {s.magY, s.magZ, s.accX, s.accY, s.accZ})
    if (list.size() != n) return CalibrationError{"the sample lists differ in length"};

  CalibrationLoss loss;
  // Only the real parts of the complex shape matrices take part in the loss; imaginary parts are
  // dropped here and for the accelerometer below.
  loss.mag_shape_real_ = k.mag_shape.real();
  const Eigen::Matrix3d acc_t = k.acc_shape.real().transpose();
  for (auto* v : {&loss.ax_, &loss.ay_, &loss.az_, &loss.a_norm_, &loss.mx_, &loss.my_, &loss.mz_, &loss.m0_,
                  &loss.m1_, &loss.m2_, &loss.cosine_})
    v->resize(static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = static_cast<Eigen::Index>(i);
    const double a0 = s.accX[i] - k.acc_offset(0);
    const double a1 = s.accY[i] - k.acc_offset(1);
    const double a2 = s.accZ[i] - k.acc_offset(2);
    // (a − oa) · Aᵀ
    const double c0 = a0 * acc_t(0, 0) + a1 * acc_t(1, 0) + a2 * acc_t(2, 0);
    const double c1 = a0 * acc_t(0, 1) + a1 * acc_t(1, 1) + a2 * acc_t(2, 1);
    const double c2 = a0 * acc_t(0, 2) + a1 * acc_t(1, 2) + a2 * acc_t(2, 2);
    loss.ax_(r) = c0;
    loss.ay_(r) = c1;
    loss.az_(r) = c2;
    loss.a_norm_(r) = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
    loss.mx_(r) = s.magX[i] - k.mag_offset(0);
    loss.my_(r) = s.magY[i] - k.mag_offset(1);
    loss.mz_(r) = s.magZ[i] - k.mag_offset(2);
  }
  return loss;
}

// A repeated point must also bring back its matrix, because callers read combinedMatrix() after
// the call. The comparison is on bytes, so 0.0 and -0.0 count as different points and are merely
// evaluated twice.
double CalibrationLoss::loss(const AlignmentParams& x) {
  // Bit for bit the same point: the same loss and matrix.
  for (Evaluated& e : recent_)
    if (e.filled && std::memcmp(e.x.data(), x.data(), sizeof(AlignmentParams)) == 0) {
      combined_ = e.combined;
      return e.loss;
    }
  Evaluated& slot = recent_[next_recent_];
  // The slots are filled in a ring, so a new point replaces the oldest of the eight stored
  // evaluations; a hit does not renew a slot's age.
  next_recent_ = (next_recent_ + 1) % recent_.size();
  slot.loss = evaluate(x);
  slot.x = x;
  slot.combined = combined_;
  slot.filled = true;
  return slot.loss;
}

// Samples are row vectors multiplied from the left, so the factors appear transposed and in
// reverse: the product built here is the transpose of Rz·Ry·Rx·M, with M the real magnetometer
// shape. The member arrays are overwritten by each evaluation, so one object cannot serve two
// threads at once.
double CalibrationLoss::evaluate(const AlignmentParams& x) {
  const double ca = std::cos(x[0]), sa = std::sin(x[0]);
  const double cb = std::cos(x[1]), sb = std::sin(x[1]);
  const double cg = std::cos(x[2]), sg = std::sin(x[2]);
  const double delta = x[3];
  Eigen::Matrix3d rx, ry, rz;
  rx << 1, 0, 0,
        0, ca, -sa,
        0, sa, ca;
  ry << cb, 0, -sb,
        0, 1, 0,
        sb, 0, cb;
  rz << cg, -sg, 0,
        sg, cg, 0,
        0, 0, 1;
  const Eigen::Matrix3d mr_rx = mag_shape_real_.transpose() * rx.transpose();
  const Eigen::Matrix3d mr_rx_ry = mr_rx * ry.transpose();
  combined_ = mr_rx_ry * rz.transpose();

  // Element-wise array arithmetic: every sample sees the same operations in
  // the same order as a plain loop would apply them, only several at a time.
  const Eigen::Matrix3d& c = combined_;
  // (m − om) · C
  m0_ = mx_ * c(0, 0) + my_ * c(1, 0) + mz_ * c(2, 0);
  m1_ = mx_ * c(0, 1) + my_ * c(1, 1) + mz_ * c(2, 1);
  m2_ = mx_ * c(0, 2) + my_ * c(1, 2) + mz_ * c(2, 2);
  cosine_ = (ax_ * m0_ + ay_ * m1_ + az_ * m2_) / (a_norm_ * (m0_ * m0_ + m1_ * m1_ + m2_ * m2_).sqrt());

  double sum = 0.0;
  for (Eigen::Index i = 0; i < cosine_.size(); ++i) {
    // Rounding can push the cosine of nearly parallel vectors past ±1, where
    // acos has no real value. A NaN (zero-length vector) stays NaN.
    const double theta = std::acos(std::clamp(cosine_(i), -1.0, 1.0)) * 180.0 / kPi;
    // Both angles are in degrees here, although the three rotation angles are in radians: with
    // delta at 60, a sample at 62 degrees adds 4 to the sum.
    const double miss = theta - delta;
    sum += miss * miss;
  }
  return sum;
}

SearchResult searchAlignment(const AlignmentLoss& loss, AlignmentParams x0, int iterations) {
  SearchResult result;
  // Counts requests, including those CalibrationLoss answers from its stored evaluations. An
  // iteration asks 20 times while sorting and 3 times for the reflection, then once more for an
  // expansion or twice for a contraction, so 23 to 25 in total.
  auto f = [&](const AlignmentParams& x) {
    ++result.evaluations;
    return loss(x);
  };

  // The vertices are spread by a factor, which would leave a zero element at zero in all of them
  // and so never search that direction.
  for (double& e : x0)
    if (e == 0.0) e = 0.00025;
  Simplex& s = result.simplex;
  for (std::size_t k = 0; k < s.size(); ++k) {
    s[k] = x0;
    // Vertex k differs from vertex 0 only in element k - 1, by 5 percent: a starting angle of 60
    // becomes 63 in vertex 4.
    if (k > 0) s[k][k - 1] *= 1.05;
  }

  // There is no convergence test; the iteration count alone ends the search.
  for (int iteration = 0; iteration < iterations; ++iteration) {
    // Adjacent exchanges, losses evaluated afresh for every comparison.
    for (int pass = 0; pass < 4; ++pass)
      for (int k = 0; k <= 3 - pass; ++k) {
        // Each pass carries the largest remaining loss towards the end, so for ordinary numbers
        // s[0] ends up best and s[4] worst. Equal losses are not exchanged, and neither are pairs
        // containing a NaN.
        const double fk = f(s[k]);
        const double fnext = f(s[k + 1]);
        if (fk > fnext) std::swap(s[k], s[k + 1]);
      }

    // The centroid deliberately includes the worst vertex.
    AlignmentParams centroid;
    for (std::size_t e = 0; e < centroid.size(); ++e) {
      double sum = 0.0;
      for (const auto& row : s) sum += row[e];
      centroid[e] = sum / 5.0;
    }

    // Mirrors the worst vertex through the centroid. For an element with centroid 3 and worst
    // value 5 this gives 1; the expansion below gives -1, the outside contraction 2 and the inside
    // contraction 4.
    const AlignmentParams reflected = combine(2.0, centroid, -1.0, s[4]);
    const double f0 = f(s[0]);
    const double f3 = f(s[3]);
    const double fr = f(reflected);

    // Written so that every comparison with a NaN is false.
    bool shrink = false;
    if (f0 <= fr && fr < f3) {
      s[4] = reflected;
    } else if (fr < f0) {
      const AlignmentParams expanded = combine(3.0, centroid, -2.0, s[4]);
      const double fe = f(expanded);
      s[4] = fe < fr ? expanded : reflected;
    } else {
      // Reached when the reflected point is no better than the second-worst vertex, or when a NaN
      // made both tests above fail.
      const double f4 = f(s[4]);
      if (fr < f4) {
        const AlignmentParams outside = midpoint(centroid, reflected);
        if (f(outside) < fr) s[4] = outside;
        else shrink = true;
      } else {
        const AlignmentParams inside = midpoint(centroid, s[4]);
        if (f(inside) < fr) s[4] = inside;
        else shrink = true;
      }
    }
    if (shrink)
      for (int k = 2; k <= 4; ++k) s[k] = midpoint(s[0], s[k]);
  }

  // The steps after the sort write only to rows 2 to 4, so row 0 is still the best vertex of the
  // last sort. With zero iterations it is the start point with its zeros replaced.
  result.minimum = s[0];
  return result;
}

// The lambda refers to the caller's object instead of copying it, so its combinedMatrix() stays
// readable after the search.
SearchResult searchAlignment(CalibrationLoss& loss, AlignmentParams x0, int iterations) {
  return searchAlignment([&loss](const AlignmentParams& x) { return loss.loss(x); }, x0, iterations);
}

}  // namespace zirn
