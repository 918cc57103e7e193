#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace zirn {

// What each kind of console line begins with.
inline constexpr std::string_view kSentPrefix = "H > ";
inline constexpr std::string_view kReceivedPrefix = "M > ";
inline constexpr std::string_view kWarningPrefix = "W > ";
inline constexpr std::string_view kErrorPrefix = "E > ";
inline constexpr std::string_view kInformationPrefix = "I > ";

// The console list the log view shows.
enum class ConsoleFilter { all, sent, received, warning, error };
inline constexpr ConsoleFilter kConsoleFilters[] = {ConsoleFilter::all, ConsoleFilter::sent, ConsoleFilter::received,
                                                    ConsoleFilter::warning, ConsoleFilter::error};

// One console list: at most 50 lines, oldest dropped first; starts with " ".
class ConsoleList {
 public:
  static constexpr std::size_t kBound = 50;

  void append(std::string line) {
    if (lines_.size() >= kBound) lines_.pop_front();
    lines_.push_back(std::move(line));
    ++appends_;
  }
  std::size_t size() const { return lines_.size(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  const std::string& front() const { return lines_.front(); }
  const std::string& back() const { return lines_.back(); }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  // Grows with every append, so a view can tell cheaply that a list changed.
  std::size_t appends() const { return appends_; }

 private:
  std::deque<std::string> lines_{" "};
  std::size_t appends_ = 0;
};

}  // namespace zirn
