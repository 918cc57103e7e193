/*
 * Flattens both matrices into one byte array in three passes: narrow to float, check, encode.
 */
#include "calibration/coefficient_block.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zirn {

Outcome<QByteArray> packCoefficientBlock(const Eigen::MatrixXd& combined, const Eigen::MatrixXd& offset) {
  if (combined.size() == 0 || offset.size() == 0) return CalibrationError{"there is no calibration to pack"};

  std::vector<float> elements;
  elements.reserve(static_cast<std::size_t>(combined.size() + offset.size()));
  for (const Eigen::MatrixXd* m : {&combined, &offset})
    for (Eigen::Index r = 0; r < m->rows(); ++r)
      for (Eigen::Index c = 0; c < m->cols(); ++c) elements.push_back(static_cast<float>((*m)(r, c)));
  // The check follows the narrowing because a double such as 1e39 is finite but exceeds the float
  // range.
  for (float e : elements)
    if (!std::isfinite(e)) return CalibrationError{"the calibration holds a value that is not a finite float"};

  QByteArray block(static_cast<qsizetype>(elements.size() * 4), '\0');
  // Element k starts at byte 4k; 1.0 is 0x3F800000 and becomes 00 00 80 3F whatever the host's
  // byte order.
  for (std::size_t k = 0; k < elements.size(); ++k)
    qToLittleEndian(std::bit_cast<std::uint32_t>(elements[k]), block.data() + 4 * k);
  return block;
}

}  // namespace zirn
