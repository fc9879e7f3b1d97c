/*
 * Holds the templates that carry an event from the page to its handlers. route and route_from hand
 * it to the dispatcher along with the window handlers, while deliver_own asks just one node's
 * handlers and goes no further. Each opens a DispatchScope first, so it spans the handler calls.
 */
#pragma once

#include "engine/page/page_view.h"
#include "events/dispatcher.h"
#include "page/dispatch_scope.h"

namespace engine::page {

template <typename Event>
bool PageView::route(Event& event, unsigned group, bool stop_when_handled,
                     bool (events::EventHandler::*method)(const dom::Element&, Event&)) {
  DispatchScope scope(*this);
  return events::dispatch(event, &window_handlers_, group, stop_when_handled,
                          [method](events::EventHandler& handler, const dom::Element& self, Event& e) {
                            return (handler.*method)(self, e);
                          });
}

template <typename Event>
bool PageView::route_from(const dom::Element& start, Event& event, unsigned group,
                          bool (events::EventHandler::*method)(const dom::Element&, Event&)) {
  DispatchScope scope(*this);
  return events::dispatch_from(start.node(), event, &window_handlers_, group, false,
                               [method](events::EventHandler& handler, const dom::Element& self, Event& e) {
                                 return (handler.*method)(self, e);
                               });
}

template <typename Call>
bool PageView::deliver_own(dom::Node& node, unsigned group, Call&& call) {
  DispatchScope scope(*this);
  dom::Element element(node.shared_from_this());
  for (auto& attachment : events::handlers_copy(node)) {
    // The list is a copy, so an earlier handler may have detached this one or deleted the element;
    // both are checked again before each call. The first handler to return true ends the delivery.
    if (!attachment->active || !(attachment->mask & group) || !element.is_valid()) continue;
    if (call(*attachment->handler, element)) return true;
  }
  return false;
}

}  // namespace engine::page
