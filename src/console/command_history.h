#pragma once
// The lines typed into the command entry during this run, walked with Up and
// Down like a shell's history. What was being typed before walking comes
// back after the newest line.

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace zirn {

class CommandHistory {
 public:
  // Keeps the memory bounded in a very long run; far more than anyone walks back.
  static constexpr std::size_t kBound = 1000;

  // Empty lines and repeats of the newest line are not recorded. Ends a walk.
  void record(const QString& line);
  // One line further back; nothing at the oldest line or with no history.
  std::optional<QString> older(const QString& current_text);
  // One line further forward, then the text typed before the walk; nothing
  // when not walking.
  std::optional<QString> newer();

  std::size_t size() const { return lines_.size(); }

 private:
  std::vector<QString> lines_;
  std::size_t position_ = 0;  // == lines_.size() when not walking
  QString draft_;
};

}  // namespace zirn
