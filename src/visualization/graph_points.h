#pragma once
// Samples carry no time stamps: a value's time is its distance from the end
// of its list, in sample periods.

#include <cstddef>
#include <vector>

namespace zirn {

struct ChartData {
  double x;  // seconds before now (negative)
  double y;
  friend bool operator==(const ChartData&, const ChartData&) = default;
};

inline constexpr double kPi = 3.141592653589793;

// Degrees stay degrees; radians are v / 180 × π, in that order.
double plottedAngle(double degrees, bool unit_degree);

// Point i of n values at x = (i − n) / odr. No points while odr is not a
// positive number: there is no time scale to put them on.
template <class List>
std::vector<ChartData> pointList(const List& values, double odr) {
  std::vector<ChartData> points;
  if (!(odr > 0)) return points;
  const std::size_t n = values.size();
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    points.push_back({static_cast<double>(static_cast<long long>(i) - static_cast<long long>(n)) / odr,
                      values[i]});
  return points;
}

template <class List>
std::vector<ChartData> attitudePointList(const List& degrees, double odr, bool unit_degree) {
  std::vector<ChartData> points = pointList(degrees, odr);
  if (!unit_degree)
    for (ChartData& p : points) p.y = plottedAngle(p.y, false);
  return points;
}

// A point of a curve in device pixels, x growing to the right.
struct PixelPoint {
  double x;
  double y;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The curve through `points` (x not decreasing) with at most two points per
// pixel column: a column holding more keeps only its lowest and highest
// point, in the order they came. Drawn as one line, the result covers the
// same pixels in each column as the full curve, at a fraction of the cost
// when many samples share a column.
std::vector<PixelPoint> columnDecimated(const std::vector<PixelPoint>& points);

}  // namespace zirn
