#pragma once
// Tells GUI tasks whether the page element they were meant for still exists.
//
// A monitor is an event handler attached to the element that handles no
// event; the engine tells it when it is detached (the element was removed or
// its page unloaded). Monitors live in a table owned by the GUI thread.
// What travels through worker threads is only a `monitor_token`, a number:
// no element handle and no monitor reference can ever be released on a
// worker, so nothing there touches the engine.

#include <cstdint>
#include <unordered_map>

#include "engine/dom/element.h"
#include "engine/events/event_handler.h"

namespace TeGui {

struct monitor_token {
  std::uint64_t id = 0;  // 0: no element
};

class element_monitor : public engine::events::EventHandler {
 public:
  element_monitor(std::uint64_t id, engine::dom::Element element);
  const engine::dom::Element& element() const { return element_; }
  std::uint64_t id() const { return id_; }
  void detached(const engine::dom::Element& self) override;

 private:
  std::uint64_t id_;
  engine::dom::Element element_;
};

// GUI thread only.
class monitor_table {
 public:
  // The table of the GUI thread.
  static monitor_table& instance();
  ~monitor_table();

  // Attaches a monitor to `element` (one per element, shared by every
  // token for it). An element outside any page gives an empty token.
  monitor_token watch(const engine::dom::Element& element);
  // The element while it is alive, else an empty handle.
  engine::dom::Element element(monitor_token token) const;
  bool alive(monitor_token token) const { return element(token).is_valid(); }
  std::size_t size() const { return by_id_.size(); }
  // Detaches every monitor (before the pages go at shutdown).
  void clear();

 private:
  friend class element_monitor;
  void forget(element_monitor& monitor);

  std::uint64_t next_id_ = 1;
  std::unordered_map<std::uint64_t, element_monitor*> by_id_;
  std::unordered_map<engine::dom::Element, std::uint64_t> by_element_;
};

}  // namespace TeGui
