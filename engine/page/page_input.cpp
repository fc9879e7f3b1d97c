#include <algorithm>
#include <array>

#include "engine/dom/states.h"
#include "engine/events/dispatcher.h"
#include "engine/page/page_view.h"

namespace engine::page {
namespace {

// Elements that take the focus when pressed.
bool focusable(const dom::Element& element) {
  static constexpr std::array<std::string_view, 7> kTags{"input",     "textarea", "select", "button",
                                                         "plaintext", "widget",   "a"};
  if (element.has_state(dom::kStateDisabled)) return false;
  std::string tag = element.tag();
  return element.has_attribute("tabindex") || std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

void set_chain_state(dom::Element element, unsigned state, bool on) {
  for (; element; element = element.parent()) element.set_state(on ? state : 0, on ? 0 : state);
}

}  // namespace

void PageView::set_hover(const dom::Element& target) {
  if (hover_ == target) return;
  set_chain_state(hover_, dom::kStateHover, false);
  hover_ = target;
  set_chain_state(hover_, dom::kStateHover, true);
}

bool PageView::mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons,
                     unsigned modifiers) {
  if (!target) return false;
  ++dispatch_depth_;
  if (command == events::kMouseMove || command == events::kMouseDown) set_hover(target);
  if (command == events::kMouseDown) {
    pressed_ = target;
    dom::Element(target).set_state(dom::kStateActive);
    for (dom::Element e = target; e; e = e.parent()) {
      if (!focusable(e)) continue;
      set_focus(e, true);
      break;
    }
  }
  events::MouseEvent event;
  event.cmd = command;
  event.target = target;
  event.button_state = buttons;
  event.alt_state = modifiers;
  bool handled = events::dispatch(event, &window_handlers_, events::kMouseGroup, false,
                                  [](events::EventHandler& handler, const dom::Element& self,
                                     events::MouseEvent& e) { return handler.on_mouse(self, e); });
  if (command == events::kMouseUp && pressed_) {
    pressed_.set_state(0, dom::kStateActive);
    pressed_ = dom::Element();
  }
  end_dispatch();
  return handled;
}

bool PageView::wheel(const dom::Element& target, int delta, unsigned modifiers) {
  if (!target) return false;
  ++dispatch_depth_;
  events::MouseEvent event;
  event.cmd = events::kMouseWheel;
  event.target = target;
  event.button_state = static_cast<unsigned>(delta);
  event.alt_state = modifiers;
  bool handled = events::dispatch(event, &window_handlers_, events::kMouseGroup, false,
                                  [](events::EventHandler& handler, const dom::Element& self,
                                     events::MouseEvent& e) { return handler.on_mouse(self, e); });
  end_dispatch();
  return handled;
}

bool PageView::key(events::KeyCommand command, unsigned code, unsigned modifiers) {
  dom::Element target = focus_.is_inside_document() ? focus_ : root();
  if (!target) return false;
  ++dispatch_depth_;
  events::KeyEvent event;
  event.cmd = command;
  event.target = target;
  event.key_code = code;
  event.alt_state = modifiers;
  bool handled = events::dispatch(event, &window_handlers_, events::kKeyGroup, false,
                                  [](events::EventHandler& handler, const dom::Element& self,
                                     events::KeyEvent& e) { return handler.on_key(self, e); });
  end_dispatch();
  return handled;
}

bool PageView::scroll(const dom::Element& target, events::ScrollCommand command, int position,
                      bool vertical) {
  if (!target) return false;
  ++dispatch_depth_;
  events::ScrollEvent event;
  event.cmd = command;
  event.target = target;
  event.position = position;
  event.vertical = vertical;
  bool handled = events::dispatch(event, &window_handlers_, events::kScrollGroup, true,
                                  [](events::EventHandler& handler, const dom::Element& self,
                                     events::ScrollEvent& e) { return handler.on_scroll(self, e); });
  end_dispatch();
  return handled;
}

// The old element hears that it lost the focus and to whom, then the new
// one hears that it got it and from whom.
void PageView::set_focus(const dom::Element& element, bool by_mouse) {
  if (element == focus_) return;
  ++dispatch_depth_;
  dom::Element old = focus_;
  focus_ = element;
  changing_focus_ = true;
  dom::Element(old).set_state(0, dom::kStateFocus);
  dom::Element(element).set_state(dom::kStateFocus);
  changing_focus_ = false;
  auto send = [&](events::FocusCommand command, const dom::Element& target, const dom::Element& other) {
    if (!target) return;
    events::FocusEvent event;
    event.cmd = command;
    event.target = target;
    event.other = other;
    event.by_mouse = by_mouse;
    events::dispatch(event, &window_handlers_, events::kFocusGroup, false,
                     [](events::EventHandler& handler, const dom::Element& self, events::FocusEvent& e) {
                       return handler.on_focus(self, e);
                     });
  };
  send(events::kFocusLost, old, element);
  send(events::kFocusGot, element, old);
  end_dispatch();
}

void PageView::states_changed(dom::Node& node, unsigned before) {
  bool had = (before & dom::kStateFocus) != 0;
  bool has = (node.states & dom::kStateFocus) != 0;
  if (changing_focus_ || had == has) return;
  dom::Element element(node.shared_from_this());
  if (has) {
    set_focus(element);
  } else if (focus_ == element) {
    set_focus(dom::Element());
  }
}

}  // namespace engine::page
