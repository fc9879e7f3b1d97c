/*
 * Keeps the checked rows as a sorted set of indexes. Across a reload, save turns them into ids and
 * reapply turns the ids back into the indexes of the new rows.
 */
#include "messages/message_selection.h"

namespace TeGui {

void message_selection::press(int index, bool shift_range, int count) {
  if (index < 0 || index >= count) return;
  // The pressed row's old state decides for the whole range. With anchor 2 and row 5 unchecked,
  // rows 2 to 5 become checked and the anchor moves to 5.
  if (shift_range && anchor_ >= 0 && anchor_ < count && anchor_ != index) {
    const bool check = !is_checked(index);
    const int step = index > anchor_ ? 1 : -1;
    for (int i = anchor_;; i += step) {
      if (check) {
        checked_.insert(i);
      } else {
        checked_.erase(i);
      }
      if (i == index) break;
    }
  } else if (!checked_.erase(index)) {
    checked_.insert(index);
  }
  anchor_ = index;
}

void message_selection::select_all(int count) {
  checked_.clear();
  for (int i = 0; i < count; ++i) checked_.insert(i);
}

void message_selection::clear() {
  checked_.clear();
  kept_ids_.clear();
  anchor_ = -1;
}

std::vector<int> message_selection::checked(int count) const {
  std::vector<int> indexes;
  for (int index : checked_) {
    if (index >= 0 && index < count) indexes.push_back(index);
  }
  return indexes;
}

void message_selection::save(const std::function<int(int)>& id_of, int count) {
  kept_ids_.clear();
  for (int index : checked(count)) kept_ids_.insert(id_of(index));
}

void message_selection::reapply(const std::function<int(int)>& id_of, int count) {
  checked_.clear();
  anchor_ = -1;
  if (!kept_ids_.empty()) {
    for (int i = 0; i < count; ++i) {
      if (kept_ids_.count(id_of(i))) checked_.insert(i);
    }
  }
  kept_ids_.clear();
}

}  // namespace TeGui
