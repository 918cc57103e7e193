#pragma once
// The magnetometer coefficient block that follows "$SETCALIBCOEFF\r\n":
// twelve little-endian 32-bit floats, the 3x3 matrix row by row, then the
// three offsets.

#include <Eigen/Core>

#include <optional>
#include <string>
#include <string_view>

namespace zirn::sim {

inline constexpr std::size_t kCoefficientBlockSize = 48;

struct MagCoefficients {
  Eigen::Matrix3d matrix = Eigen::Matrix3d::Identity();
  Eigen::Vector3d offset = Eigen::Vector3d::Zero();
};

std::string packCoefficientBlock(const MagCoefficients& coefficients);
// Nothing for a block of another size or with a value that is not finite.
std::optional<MagCoefficients> unpackCoefficientBlock(std::string_view block);

}  // namespace zirn::sim
