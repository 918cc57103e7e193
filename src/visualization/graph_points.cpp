#include "visualization/graph_points.h"

namespace zirn {

double plottedAngle(double degrees, bool unit_degree) {
  return unit_degree ? degrees : degrees / 180 * kPi;
}

}  // namespace zirn
