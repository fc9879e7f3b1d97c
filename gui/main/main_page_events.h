#pragma once
// The events of the frame's pages that open windows: the buttons, links and
// menu items the main view answers, and the requests the lists send up
// (open a conversation, edit a contact, compose a text).

#include <cstdint>

#include "engine/dom/element.h"
#include "engine/events/event_types.h"

namespace TeGui {

class frame_page;
class window_openers;

class main_page_events {
 public:
  main_page_events(const frame_page& page, window_openers& openers) : page_(page), openers_(openers) {}

  // True when the event was taken.
  bool on_event(engine::events::BehaviorEvent& event);

 private:
  bool on_button(const engine::dom::Element& target, std::uintptr_t reason);
  bool on_link(const engine::dom::Element& target);
  void forward_menu_text();

  const frame_page& page_;
  window_openers& openers_;
};

}  // namespace TeGui
