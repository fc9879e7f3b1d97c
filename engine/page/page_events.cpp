#include "engine/events/dispatcher.h"
#include "engine/page/page_view.h"

namespace engine::page {

void PageView::end_dispatch() {
  if (--dispatch_depth_ == 0) update();
}

bool PageView::dispatch_behavior(events::BehaviorEvent& event) {
  ++dispatch_depth_;
  bool handled = events::dispatch(event, &window_handlers_, events::kBehaviorGroup, true,
                                  [](events::EventHandler& handler, const dom::Element& self,
                                     events::BehaviorEvent& e) { return handler.on_event(self, e); });
  end_dispatch();
  return handled;
}

bool PageView::send_event(const dom::Element& target, unsigned code, std::uintptr_t reason,
                          const dom::Element& source) {
  if (!target) return false;
  events::BehaviorEvent event;
  event.cmd = code;
  event.target = target;
  event.source = source ? source : target;
  event.reason = reason;
  return dispatch_behavior(event);
}

void PageView::post_event(const dom::Element& target, unsigned code, std::uintptr_t reason,
                          const dom::Element& source) {
  if (!target) return;
  loop_.post_task([weak = std::weak_ptr<PageView*>(self_), target, code, reason, source] {
    auto self = weak.lock();
    if (!self || !*self || !target.is_valid()) return;  // the page or the target is gone
    (*self)->send_event(target, code, reason, source);
  });
}

bool PageView::call_method(const dom::Element& element, events::MethodCall& call) {
  dom::Node* node = element.node();
  if (!node) return false;
  ++dispatch_depth_;
  bool handled = false;
  auto attachments = node->attachments;
  for (auto& attachment : attachments) {
    if (!attachment->active || !(attachment->mask & events::kMethodGroup)) continue;
    if ((handled = attachment->handler->on_method_call(element, call))) break;
  }
  end_dispatch();
  return handled;
}

void PageView::set_timer(const dom::Element& element, unsigned id, unsigned period_ms) {
  dom::Node* node = element.node();
  if (!node) return;
  if (period_ms == 0) {
    loop_.kill_callback_timer(node, id);
    return;
  }
  timer_owners_.insert(node);
  loop_.set_callback_timer(node, id, period_ms, [weak = std::weak_ptr<PageView*>(self_), element, id] {
    auto self = weak.lock();
    if (self && *self) (*self)->deliver_timer(element, id);
  });
}

void PageView::deliver_timer(const dom::Element& element, unsigned id) {
  dom::Node* node = element.node();
  if (!node) return;
  ++dispatch_depth_;
  auto attachments = node->attachments;
  for (auto& attachment : attachments) {
    if (!attachment->active || !(attachment->mask & events::kTimerGroup)) continue;
    if (attachment->handler->on_timer(element, id)) break;
  }
  end_dispatch();
}

}  // namespace engine::page
