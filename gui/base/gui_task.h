#pragma once
// Work handed to the GUI thread. A producer (usually a service callback on a
// worker thread) copies its result into a task and queues it with
// `post_gui_task`; the GUI thread runs it once and deletes it.

#include <cstdint>

#include "base/element_monitor.h"

namespace TeGui {

class tvr_gui_task {
 public:
  virtual ~tvr_gui_task() = default;
  // The work, called once on the GUI thread.
  virtual void run() = 0;

 private:
  friend class gui_task_queue;
  tvr_gui_task* next_ = nullptr;  // used by the queue only
};

// A task for one page element: its work runs only while the element exists.
// It carries a token, never the element, so it may be built on any thread.
class tvr_monitored_task : public tvr_gui_task {
 public:
  explicit tvr_monitored_task(monitor_token monitor) : monitor_(monitor) {}
  void run() final;

 protected:
  virtual void run_on_element(const engine::dom::Element& element) = 0;

 private:
  monitor_token monitor_;
};

// Delivers one behavior event to the monitored element.
class post_event_task : public tvr_monitored_task {
 public:
  post_event_task(monitor_token target, unsigned code, std::uintptr_t reason = 0, bool post = true)
      : tvr_monitored_task(target), code_(code), reason_(reason), post_(post) {}

 protected:
  void run_on_element(const engine::dom::Element& element) override;

 private:
  unsigned code_;
  std::uintptr_t reason_;
  bool post_;  // true: posted through the loop; false: sent at once, result discarded
};

}  // namespace TeGui
