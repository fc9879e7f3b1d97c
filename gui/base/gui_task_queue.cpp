/*
 * Links tasks through their own `next_` pointers, so queuing allocates nothing. Ownership passes
 * from the caller's unique_ptr to the raw list and back out through `pop`.
 */
#include "base/gui_task_queue.h"

#include "base/window_messages.h"

namespace TeGui {

gui_task_queue::~gui_task_queue() { discard_all(); }

gui_task_queue& gui_task_queue::instance() {
  static gui_task_queue queue;
  return queue;
}

void gui_task_queue::post(std::unique_ptr<tvr_gui_task> task) {
  if (!task) return;
  {
    std::lock_guard lock(mutex_);
    tvr_gui_task* raw = task.release();
    raw->next_ = nullptr;
    // An empty list has a null tail, so the first task becomes the head; `empty` reads that atomic
    // without the lock.
    if (tail_)
      tail_->next_ = raw;
    else
      head_.store(raw, std::memory_order_release);
    tail_ = raw;
  }
  wake_.post(WM_NULL);
}

std::unique_ptr<tvr_gui_task> gui_task_queue::pop() {
  std::lock_guard lock(mutex_);
  tvr_gui_task* head = head_.load(std::memory_order_relaxed);
  if (!head) return nullptr;
  head_.store(head->next_, std::memory_order_release);
  // Taking the last task must reset the tail, or the next post would link to a deleted task.
  if (!head->next_) tail_ = nullptr;
  head->next_ = nullptr;
  return std::unique_ptr<tvr_gui_task>(head);
}

// The lock is free while a task runs, so a task may post more.
void gui_task_queue::run_all() {
  while (auto task = pop()) task->run();
}

std::size_t gui_task_queue::discard_all() {
  std::size_t count = 0;
  while (auto task = pop()) ++count;
  return count;
}

void post_gui_task(tvr_gui_task* task) {
  gui_task_queue::instance().post(std::unique_ptr<tvr_gui_task>(task));
}

void run_gui_tasks() { gui_task_queue::instance().run_all(); }

}  // namespace TeGui
