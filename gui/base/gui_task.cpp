/*
 * Turns a task's token back into its element only when the task runs, so work for an element that
 * has gone is dropped silently.
 */
#include "base/gui_task.h"

#include "engine/page/page_view.h"

namespace TeGui {

void tvr_monitored_task::run() {
  engine::dom::Element element = monitor_table::instance().element(monitor_);
  if (element) run_on_element(element);
}

void post_event_task::run_on_element(const engine::dom::Element& element) {
  engine::page::PageView* page = engine::page::page_of(element);
  if (!page) return;
  if (post_)
    page->post_event(element, code_, reason_);
  else
    page->send_event(element, code_, reason_);
}

}  // namespace TeGui
