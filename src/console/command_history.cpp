/*
 * Keeps the recorded lines oldest first, with a position that walks between them; one past the
 * last line stands for the text being typed.
 */
#include "console/command_history.h"

#include <utility>

namespace zirn {

void CommandHistory::record(const QString& line) {
  if (!line.isEmpty() && (lines_.empty() || lines_.back() != line)) {
    if (lines_.size() >= kBound) lines_.erase(lines_.begin());
    lines_.push_back(line);
  }
  position_ = lines_.size();
  draft_.clear();
}

std::optional<QString> CommandHistory::older(const QString& current_text) {
  if (position_ == 0) return std::nullopt;
  // Only the first step back saves the draft; on later steps the entry holds a recalled line.
  if (position_ == lines_.size()) draft_ = current_text;
  return lines_[--position_];
}

std::optional<QString> CommandHistory::newer() {
  if (position_ >= lines_.size()) return std::nullopt;
  ++position_;
  if (position_ == lines_.size()) return std::exchange(draft_, QString());
  return lines_[position_];
}

}  // namespace zirn
