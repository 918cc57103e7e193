/*
 * Converts attitude angles to the plotted unit and thins a curve in one pass, one run of
 * neighbouring points in the same pixel column at a time.
 */
#include "visualization/graph_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zirn {

double plottedAngle(double degrees, bool unit_degree) {
  return unit_degree ? degrees : degrees / 180 * kPi;
}

std::vector<PixelPoint> columnDecimated(const std::vector<PixelPoint>& points) {
  std::vector<PixelPoint> kept;
  kept.reserve(points.size());
  std::size_t first = 0;
  while (first < points.size()) {
    const double column = std::floor(points[first].x);
    std::size_t end = first + 1;
    while (end < points.size() && std::floor(points[end].x) == column) ++end;
    // One or two points are already within the limit and pass through unchanged.
    if (end - first <= 2) {
      kept.insert(kept.end(), points.begin() + std::ptrdiff_t(first), points.begin() + std::ptrdiff_t(end));
    } else {
      std::size_t low = first, high = first;
      for (std::size_t i = first + 1; i < end; ++i) {
        if (points[i].y < points[low].y) low = i;
        if (points[i].y > points[high].y) high = i;
      }
      if (low == high) high = end - 1;  // a flat column: its two ends
      kept.push_back(points[std::min(low, high)]);
      // Ordering by index keeps the curve's direction: y values 5, 9, 1, 4 in one column leave 9,
      // then 1.
      kept.push_back(points[std::max(low, high)]);
    }
    first = end;
  }
  return kept;
}

}  // namespace zirn
