/*
 * Keeps a weak link from numeric tokens to page elements, through two maps that must stay in step:
 * id to monitor and element to id. A monitor leaves both maps and is then deleted, either when the
 * engine detaches it or through `clear`. A token kept longer finds nothing.
 */
#include "base/element_monitor.h"

#include "engine/page/page_view.h"

namespace TeGui {

element_monitor::element_monitor(std::uint64_t id, engine::dom::Element element)
    : EventHandler(engine::events::kAllGroups), id_(id), element_(std::move(element)) {}

void element_monitor::detached(const engine::dom::Element& /*self*/) {
  // Must come before the delete, since `forget` reads this monitor's id and element to find its
  // entries.
  monitor_table::instance().forget(*this);
  delete this;
}

monitor_table& monitor_table::instance() {
  static monitor_table table;
  return table;
}

monitor_table::~monitor_table() { clear(); }

monitor_token monitor_table::watch(const engine::dom::Element& element) {
  if (auto found = by_element_.find(element); found != by_element_.end()) return {found->second};
  engine::page::PageView* page = engine::page::page_of(element);
  if (!page) return {};
  // Ids start at 1 and are not reused, so an old token cannot match a later monitor.
  auto* monitor = new element_monitor(next_id_++, element);
  by_id_.emplace(monitor->id(), monitor);
  by_element_.emplace(element, monitor->id());
  page->attach_handler(element, monitor, engine::events::kAllGroups);
  return {monitor->id()};
}

engine::dom::Element monitor_table::element(monitor_token token) const {
  auto found = by_id_.find(token.id);
  if (found == by_id_.end()) return {};
  return found->second->element();
}

void monitor_table::clear() {
  while (!by_id_.empty()) {
    auto [id, monitor] = *by_id_.begin();
    // Detaching calls `detached`, which forgets and deletes the monitor.
    if (engine::page::PageView* page = engine::page::page_of(monitor->element()))
      page->detach_handler(monitor->element(), monitor);
    // Still listed means no detach took place, for example because the element has no page now;
    // removing it here lets the loop end.
    if (by_id_.count(id)) {
      forget(*monitor);
      delete monitor;
    }
  }
}

void monitor_table::forget(element_monitor& monitor) {
  by_id_.erase(monitor.id());
  by_element_.erase(monitor.element());
}

}  // namespace TeGui
