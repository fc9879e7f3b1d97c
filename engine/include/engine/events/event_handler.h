#pragma once

#include "engine/events/event_types.h"

namespace engine::events {

// Receives the events of the elements (or window) it is attached to, for the
// groups of its subscription. `attached` and `detached` always arrive; a
// handler made for one element may delete itself in `detached`. Each
// `on_...` returns true when it handled the event.
class EventHandler {
 public:
  explicit EventHandler(unsigned subscription = kAllGroups) : subscription_(subscription) {}
  virtual ~EventHandler() = default;
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  unsigned subscription() const { return subscription_; }

  virtual void attached(const dom::Element& /*self*/) {}
  virtual void detached(const dom::Element& /*self*/) {}
  virtual bool on_mouse(const dom::Element& /*self*/, MouseEvent& /*event*/) { return false; }
  virtual bool on_key(const dom::Element& /*self*/, KeyEvent& /*event*/) { return false; }
  virtual bool on_focus(const dom::Element& /*self*/, FocusEvent& /*event*/) { return false; }
  virtual bool on_scroll(const dom::Element& /*self*/, ScrollEvent& /*event*/) { return false; }
  virtual bool on_timer(const dom::Element& /*self*/, unsigned /*id*/) { return false; }
  virtual bool on_size(const dom::Element& /*self*/) { return false; }
  virtual bool on_draw(const dom::Element& /*self*/, DrawEvent& /*event*/) { return false; }
  virtual bool on_data_arrived(const dom::Element& /*self*/, DataEvent& /*event*/) { return false; }
  virtual bool on_event(const dom::Element& /*self*/, BehaviorEvent& /*event*/) { return false; }
  virtual bool on_method_call(const dom::Element& /*self*/, MethodCall& /*call*/) { return false; }

 protected:
  void set_subscription(unsigned subscription) { subscription_ = subscription; }

 private:
  unsigned subscription_;
};

}  // namespace engine::events
