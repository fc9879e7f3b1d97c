#include "dom/node.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "page/route.h"

namespace engine::page {

// A behavior event travels until a handler reports it handled: a handler
// that took it is the last to hear it, so two handlers never act on one
// click (a paging link of a list that the view would read as its own).
bool PageView::dispatch_behavior(events::BehaviorEvent& event) {
  return route(event, events::kBehaviorGroup, true, &events::EventHandler::on_event);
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

// The element's own behaviors answer first; a call none of them takes goes
// to the window's handlers, which hear every element's calls.
bool PageView::call_method(const dom::Element& element, events::MethodCall& call) {
  dom::Node* node = element.node();
  if (!node) return false;
  if (deliver_own(*node, events::kMethodGroup, [&](events::EventHandler& handler, const dom::Element& self) {
        return handler.on_method_call(self, call);
      }))
    return true;
  DispatchScope scope(*this);
  for (auto& attachment : events::AttachmentList(window_handlers_)) {
    if (!attachment->active || !(attachment->mask & events::kMethodGroup) || !element.is_valid()) continue;
    if (attachment->handler->on_method_call(element, call)) return true;
  }
  return false;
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
  deliver_own(*node, events::kTimerGroup, [&](events::EventHandler& handler, const dom::Element& self) {
    return handler.on_timer(self, id);
  });
}

bool PageView::send_size(const dom::Element& element) {
  dom::Node* node = element.node();
  if (!node) return false;
  return deliver_own(*node, events::kSizeGroup, [&](events::EventHandler& handler, const dom::Element& self) {
    return handler.on_size(self);
  });
}

layout::PageLayout& PageView::layout() {
  if (!layout_) layout_ = std::make_unique<layout::PageLayout>(*this);
  return *layout_;
}

}  // namespace engine::page
