#include <algorithm>
#include <array>

#include "dom/node.h"
#include "engine/css/style_engine.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "page/route.h"

namespace engine::page {
namespace {

bool disabled(const dom::Element& element) {
  for (dom::Element e = element; e; e = e.parent()) {
    if (e.has_state(dom::kStateDisabled)) return true;
  }
  return false;
}

// Elements that take the focus when pressed. Scroll bars and hidden inputs
// never do.
bool focusable(const dom::Element& element) {
  static constexpr std::array<std::string_view, 8> kTags{"input",     "textarea", "select", "button",
                                                         "plaintext", "widget",   "a",      "htmlarea"};
  std::string tag = element.tag();
  std::string type = element.attribute("type");
  if (type == "hidden" || type == "vscrollbar" || type == "hscrollbar") return false;
  if (!element.has_attribute("tabindex") && std::find(kTags.begin(), kTags.end(), tag) == kTags.end())
    return false;
  return !disabled(element);
}

bool focusable_chain(const dom::Element& element) {
  for (dom::Element e = element; e; e = e.parent()) {
    if (focusable(e)) return true;
  }
  return false;
}

int tab_index(const dom::Element& element) {
  std::string text = element.attribute("tabindex");
  try {
    return text.empty() ? 0 : std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

bool in_tab_order(const dom::Element& element) {
  return focusable(element) && tab_index(element) >= 0 && css::is_visible(element);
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
                     unsigned modifiers, int x, int y) {
  if (!target) return false;
  DispatchScope scope(*this);
  track_tooltip(command, target, x, y);
  // A press outside the popups hides them; it goes on to a field the user
  // meant to reach (so the next keys land there), and acts on nothing else.
  if (command == events::kMouseDown && dismiss_popups_for(target) && !focusable_chain(target)) {
    drop_release_ = true;
    return true;
  }
  if (command == events::kMouseUp && drop_release_) {
    drop_release_ = false;
    return true;
  }
  dom::Element aimed = capture() ? capture() : target;
  if (scroller_mouse(command, aimed, buttons, x, y)) return true;
  if (command == events::kMouseMove || command == events::kMouseDown) set_hover(target);
  if (command == events::kMouseDown) {
    pressed_ = aimed;
    dom::Element(aimed).set_state(dom::kStateActive);
    // A press on nothing focusable inside a scrolling box gives the box the
    // focus, so that the scrolling keys act on what was pressed.
    for (dom::Element e = aimed; e; e = e.parent()) {
      if (!focusable(e) && scrolling_ancestor(e) != e) continue;
      set_focus(e, true);
      break;
    }
  }
  events::MouseEvent event;
  event.cmd = command;
  event.target = aimed;
  event.button_state = buttons;
  event.alt_state = modifiers;
  event.x = x;
  event.y = y;
  bool handled = route(event, events::kMouseGroup, false, &events::EventHandler::on_mouse);
  if (command == events::kMouseDown && (buttons & events::kPropButton)) open_context_menu(aimed, x, y);
  if (command == events::kMouseUp && (buttons & events::kMainButton) && choose_menu_item(aimed))
    handled = true;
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
  DispatchScope scope(*this);
  hide_tooltip(true);
  if (route(event, events::kMouseGroup, false, &events::EventHandler::on_mouse)) return true;
  return wheel_scroll(target, delta);
}

bool PageView::key(events::KeyCommand command, unsigned code, unsigned modifiers) {
  dom::Element target = focus_.is_inside_document() ? focus_ : root();
  if (!target) return false;
  events::KeyEvent event;
  event.cmd = command;
  event.target = target;
  event.key_code = code;
  event.alt_state = modifiers;
  DispatchScope scope(*this);
  if (command == events::kKeyDown) hide_tooltip(true);
  bool handled = route(event, events::kKeyGroup, false, &events::EventHandler::on_key);
  if (command != events::kKeyDown) return handled;
  // Owners of popups hear Esc first; when none took it, the topmost popup goes.
  if (code == events::kVkEscape && !handled && !popups_.empty()) {
    hide_entry(popups_.size() - 1);
    return true;
  }
  bool plain = (modifiers & (events::kCtrlKey | events::kAltKey)) == 0;
  if (code == events::kVkTab && plain && !handled) return move_focus((modifiers & events::kShiftKey) != 0);
  if (!handled) return scroller_key(target, code, modifiers);
  return handled;
}

// From an element outside the tab order (pressed, or given the focus by
// code) Tab goes on from where that element stands in the document.
bool PageView::move_focus(bool backward) {
  std::vector<dom::Element> all;
  root().visit([&](const dom::Element& e) { all.push_back(e); });
  auto at = std::find(all.begin(), all.end(), focus_);
  std::size_t n = all.size();
  std::size_t from = at == all.end() ? (backward ? 0 : n - 1) : static_cast<std::size_t>(at - all.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    const dom::Element& e = all[backward ? (from + n - step) % n : (from + step) % n];
    if (!in_tab_order(e)) continue;
    set_focus(e, false);
    return true;
  }
  return false;
}

bool PageView::scroll(const dom::Element& target, events::ScrollCommand command, int position,
                      bool vertical) {
  if (!target) return false;
  events::ScrollEvent event;
  event.cmd = command;
  event.target = target;
  event.position = position;
  event.vertical = vertical;
  hide_tooltip(true);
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
  dom::Element(old).set_state(0, dom::kStateFocus | dom::kStateFocusVisible);
  // A press shows where it went; a focus ring is for the keyboard's way.
  dom::Element(element).set_state(
      by_mouse ? unsigned{dom::kStateFocus} : unsigned{dom::kStateFocus | dom::kStateFocusVisible},
      by_mouse ? unsigned{dom::kStateFocusVisible} : 0u);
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
