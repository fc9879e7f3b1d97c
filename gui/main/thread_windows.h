#pragma once
// The open conversation windows, keyed by number key and thread id (two
// conversations whose numbers share a key but not a thread each keep their
// window), and where a new one
// opens: centred, each further one 25 pixels lower and to the right of the
// last, starting again without offset when it would leave the work area.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/thread_target.h"
#include "conversation/thread_view.h"
#include "engine/layout/geometry.h"
#include "views/dialog_wnd.h"

namespace TeGui {

using thread_window = dialog_wnd<thread_view>;

bool same_conversation(const thread_target& a, const thread_target& b);

// The cascade counter is process-wide: it staggers every new conversation window.
int& conversation_cascade();

// The rectangle of a new conversation window in `work` (left, top, right,
// bottom as x, y, x + width, y + height); `first` when no other is open.
// Moves the cascade counter on.
engine::layout::Rect next_conversation_rect(const engine::layout::Rect& work, bool first);

class thread_windows {
 public:
  struct entry {
    thread_target target;
    std::shared_ptr<thread_window> window;
  };

  // Number key first, then thread id: the order of the entries.
  using window_key = std::pair<std::u16string, int>;

  // The entry matching `target` (both thread ids set and equal, else the
  // same key), else null.
  entry* find(const thread_target& target);
  void insert(const thread_target& target, std::shared_ptr<thread_window> window);
  void erase(const entry* found);
  bool empty() const { return by_key_.empty(); }
  std::size_t size() const { return by_key_.size(); }
  std::map<window_key, entry>& all() { return by_key_; }

 private:
  static window_key key_of(const thread_target& target) { return {target.key, target.thread_id}; }

  std::map<window_key, entry> by_key_;
};

}  // namespace TeGui
