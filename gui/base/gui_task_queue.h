#pragma once
// The first-in first-out list of GUI tasks: appended by any thread, drained
// by the GUI thread. Each queued task wakes the GUI thread with one WM_NULL
// to the wake target (the main frame).

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "base/gui_task.h"
#include "base/wake_target.h"

namespace TeGui {

class gui_task_queue {
 public:
  gui_task_queue() = default;
  ~gui_task_queue();
  gui_task_queue(const gui_task_queue&) = delete;
  gui_task_queue& operator=(const gui_task_queue&) = delete;

  // The process-wide queue.
  static gui_task_queue& instance();

  // Any thread. Takes ownership; queues at the tail, then wakes the GUI thread.
  void post(std::unique_ptr<tvr_gui_task> task);
  // Takes the head off the list, or null.
  std::unique_ptr<tvr_gui_task> pop();
  // GUI thread. Runs and deletes tasks until the list is empty, those queued
  // by the tasks themselves included.
  void run_all();
  // GUI thread, at shutdown: deletes every queued task without running it.
  // Returns how many there were.
  std::size_t discard_all();
  bool empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

  wake_target& wake() { return wake_; }

 private:
  std::mutex mutex_;  // guards head_ and tail_; never held while a task runs or a wake is posted
  std::atomic<tvr_gui_task*> head_{nullptr};
  tvr_gui_task* tail_ = nullptr;
  wake_target wake_;
};

// The queue's operations under the names the controls use.
void post_gui_task(tvr_gui_task* task);
void run_gui_tasks();

}  // namespace TeGui
