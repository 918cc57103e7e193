#pragma once
// The bounded sample list behind every graph: at most 256 values, oldest
// first. A ring so that appending at the sensor's full rate stays O(1).

#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace zirn {

class RollingList {
 public:
  static constexpr std::size_t kCapacity = 256;

  RollingList() = default;
  RollingList(std::initializer_list<double> values) {
    for (double v : values) append(v);
  }

  // Drops the oldest value first when full.
  void append(double value) {
    if (count_ == kCapacity) {
      values_[start_] = value;
      start_ = (start_ + 1) % kCapacity;
    } else {
      values_[(start_ + count_) % kCapacity] = value;
      ++count_;
    }
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  double operator[](std::size_t i) const { return values_[(start_ + i) % kCapacity]; }
  double back() const { return (*this)[count_ - 1]; }
  std::vector<double> toVector() const {
    std::vector<double> out(count_);
    for (std::size_t i = 0; i < count_; ++i) out[i] = (*this)[i];
    return out;
  }

  friend bool operator==(const RollingList& a, const RollingList& b) {
    if (a.count_ != b.count_) return false;
    for (std::size_t i = 0; i < a.count_; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  std::array<double, kCapacity> values_{};
  std::size_t start_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zirn
