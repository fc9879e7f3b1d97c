#pragma once
// The checked rows of the message list: indexes into the rows shown, the
// anchor of Shift ranges, and the ids kept across a reload.

#include <functional>
#include <set>
#include <vector>

namespace TeGui {

class message_selection {
 public:
  bool is_checked(int index) const { return checked_.count(index) != 0; }
  bool empty() const { return checked_.empty(); }
  std::size_t size() const { return checked_.size(); }
  int anchor() const { return anchor_; }

  // A press on row `index`'s check mark; `shift_range` checks or unchecks
  // every row from the anchor to it. Indexes outside `count` are ignored.
  void press(int index, bool shift_range, int count);
  void select_all(int count);
  // Unchecks every row and forgets the ids kept for a reload under way: the
  // rows the user sees next (another folder, page or search) may share ids
  // with the ones that were checked.
  void clear();

  // The checked indexes below `count`, ascending.
  std::vector<int> checked(int count) const;

  // Remembers the ids of the checked rows for the next reapply.
  void save(const std::function<int(int)>& id_of, int count);
  // After a load: checks the rows whose ids were saved, forgets them, and
  // drops the anchor, which named a row of the old items.
  void reapply(const std::function<int(int)>& id_of, int count);

 private:
  std::set<int> checked_;
  std::set<int> kept_ids_;
  int anchor_ = -1;
};

}  // namespace TeGui
