#pragma once

#include "engine/events/dispatcher.h"
#include "engine/page/page_view.h"

namespace engine::page {

template <typename Event>
bool PageView::route(Event& event, unsigned group, bool stop_when_handled,
                     bool (events::EventHandler::*method)(const dom::Element&, Event&)) {
  ++dispatch_depth_;
  bool handled = events::dispatch(event, &window_handlers_, group, stop_when_handled,
                                  [method](events::EventHandler& handler, const dom::Element& self,
                                           Event& e) { return (handler.*method)(self, e); });
  end_dispatch();
  return handled;
}

}  // namespace engine::page
