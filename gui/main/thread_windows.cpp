#include "main/thread_windows.h"

namespace TeGui {

int& conversation_cascade() {
  static int counter = 0;
  return counter;
}

engine::layout::Rect next_conversation_rect(const engine::layout::Rect& work, bool first) {
  const int work_right = work.x + work.width;
  const int work_bottom = work.y + work.height;
  int left = (work_right - 300) / 2;
  int top = (work_bottom - 450) / 2;
  int right = work_right - left;
  int bottom = work_bottom - top;
  int& counter = conversation_cascade();
  int offset = 0;
  if (first) {
    counter = 1;
  } else {
    offset = 25 * counter;
    ++counter;
  }
  if (bottom + offset < work_bottom) {
    left += offset;
    top += offset;
    right += offset;
    bottom += offset;
  } else {
    counter = 1;
  }
  return {left, top, right - left, bottom - top};
}

// The same conversation: both thread ids set and equal, else equal keys.
bool same_conversation(const thread_target& a, const thread_target& b) {
  if (a.thread_id != 0 && b.thread_id != 0) return a.thread_id == b.thread_id;
  return a.key == b.key;
}

// A conversation known by its thread may sit under another form of the
// number, and one known by number under any thread id: a walk, over the
// few windows a user has open.
thread_windows::entry* thread_windows::find(const thread_target& target) {
  for (auto& [key, found] : by_key_)
    if (same_conversation(found.target, target)) return &found;
  return nullptr;
}

void thread_windows::insert(const thread_target& target, std::shared_ptr<thread_window> window) {
  by_key_[key_of(target)] = entry{target, std::move(window)};
}

void thread_windows::erase(const entry* found) {
  if (!found) return;
  by_key_.erase(key_of(found->target));
}

}  // namespace TeGui
