#pragma once
// What a solver step gives back: its result, or a sentence saying why there
// is none. Nothing in the solver throws.

#include <optional>
#include <string>
#include <utility>

namespace zirn {

struct CalibrationError {
  std::string message;
};

template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(CalibrationError error) : error_(std::move(error.message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace zirn
