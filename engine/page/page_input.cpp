#include <algorithm>
#include <array>

#include "dom/node.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "page/route.h"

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

std::vector<dom::Element> chain_of(const dom::Element& element) {
  std::vector<dom::Element> chain;
  for (dom::Element e = element; e; e = e.parent()) chain.push_back(e);
  return chain;
}

}  // namespace

// Only the part of the two ancestor chains that differs changes: a move
// between two rows of a list touches the rows, not the list and the page
// above them.
void PageView::set_hover(const dom::Element& target) {
  if (hover_ == target) return;
  auto old_chain = chain_of(hover_);
  auto new_chain = chain_of(target);
  std::size_t shared = 0;
  while (shared < old_chain.size() && shared < new_chain.size() &&
         old_chain[old_chain.size() - 1 - shared] == new_chain[new_chain.size() - 1 - shared])
    ++shared;
  hover_ = target;
  for (std::size_t i = 0; i + shared < old_chain.size(); ++i) old_chain[i].set_state(0, dom::kStateHover);
  for (std::size_t i = 0; i + shared < new_chain.size(); ++i) new_chain[i].set_state(dom::kStateHover);
  // Elements the old chain shares that lost the state some other way get it back.
  for (std::size_t i = new_chain.size() - shared; i < new_chain.size(); ++i)
    new_chain[i].set_state(dom::kStateHover);
}

bool PageView::mouse(events::MouseCommand command, const dom::Element& target, unsigned buttons,
                     unsigned modifiers) {
  if (!target) return false;
  DispatchScope scope(*this);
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
  bool handled = route(event, events::kMouseGroup, false, &events::EventHandler::on_mouse);
  if (command == events::kMouseUp && pressed_) {
    pressed_.set_state(0, dom::kStateActive);
    pressed_ = dom::Element();
  }
  return handled;
}

bool PageView::wheel(const dom::Element& target, int delta, unsigned modifiers) {
  if (!target) return false;
  events::MouseEvent event;
  event.cmd = events::kMouseWheel;
  event.target = target;
  event.button_state = static_cast<unsigned>(delta);
  event.alt_state = modifiers;
  return route(event, events::kMouseGroup, false, &events::EventHandler::on_mouse);
}

bool PageView::key(events::KeyCommand command, unsigned code, unsigned modifiers) {
  dom::Element target = focus_.is_inside_document() ? focus_ : root();
  if (!target) return false;
  events::KeyEvent event;
  event.cmd = command;
  event.target = target;
  event.key_code = code;
  event.alt_state = modifiers;
  return route(event, events::kKeyGroup, false, &events::EventHandler::on_key);
}

bool PageView::scroll(const dom::Element& target, events::ScrollCommand command, int position,
                      bool vertical) {
  if (!target) return false;
  events::ScrollEvent event;
  event.cmd = command;
  event.target = target;
  event.position = position;
  event.vertical = vertical;
  return route(event, events::kScrollGroup, true, &events::EventHandler::on_scroll);
}

// The old element hears that it lost the focus and to whom, then the new
// one hears that it got it and from whom.
void PageView::set_focus(const dom::Element& element, bool by_mouse) {
  if (element == focus_) return;
  DispatchScope scope(*this);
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
    route(event, events::kFocusGroup, false, &events::EventHandler::on_focus);
  };
  send(events::kFocusLost, old, element);
  send(events::kFocusGot, element, old);
}

void PageView::focus_state_changed(dom::Node& node, unsigned before) {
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
