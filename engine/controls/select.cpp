/*
 * Keeps one option of a select marked as checked and turns presses, arrow keys and value calls
 * into changes of that mark. Each such route ends in the virtual `choose`, so the drop-down's
 * override also updates the caption when code in the base class makes the choice. Attaching a
 * drop-down builds its caption and popup first, and its other handlers look these children up
 * again on each use. An editable drop-down hands typing and text calls to a private text-box
 * behavior that works on the caption.
 */
#include "controls/select.h"

#include <charconv>

#include "controls/control_util.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"

namespace engine::controls {
namespace {

constexpr unsigned kSelectEvents = events::kMouseGroup | events::kKeyGroup | events::kMethodGroup;
// The two states are set and cleared together, though `chosen` looks at the checked one alone.
constexpr unsigned kChosen = dom::kStateChecked | dom::kStateCurrent;

bool is_option(const dom::Element& e) { return e.tag() == "option" || e.attribute("role") == "option"; }

// Only a text that is an integer to its last character becomes a number: "12" gives 12, while
// "12px", an empty text and a number too large for 64 bits stay text.
events::Value option_value(const dom::Element& option) {
  auto text = option.get_attribute("value");
  if (!text) return option.text();
  std::int64_t number = 0;
  const char* end = text->data() + text->size();
  auto [ptr, error] = std::from_chars(text->data(), end, number);
  if (error == std::errc() && ptr == end && !text->empty()) return number;
  return *text;
}

// Values are compared in their text form, so the caller's value need not have the same type as the
// option's.
bool same_value(const events::Value& a, const events::Value& b) {
  return value_to_text(a) == value_to_text(b);
}

bool is_editable(const dom::Element& self) { return self.has_attribute("editable"); }

// The arrow the painter draws at the right end of a drop-down.
constexpr int kArrowWidth = 18;

// Whether a press is on the arrow; a select not laid out is all arrow.
bool on_arrow(const dom::Element& self, const events::MouseEvent& event) {
  // With a box, only a press on the select element itself can hit the arrow, never one on a child.
  // In a box 200 wide the arrow starts at x = 182.
  page::PageView* view = page::page_of(self);
  auto box = view ? view->layout().box(self) : std::nullopt;
  if (!box || event.target != self) return !box;
  return event.x >= box->width - kArrowWidth;
}

}  // namespace

ListSelectBehavior::ListSelectBehavior(events::BehaviorRegistry& registry, const char* name)
    : Behavior(name, kSelectEvents, registry) {}

std::vector<dom::Element> ListSelectBehavior::options(const dom::Element& self) {
  return css::select_all(self, "option, [role=option]");
}

dom::Element ListSelectBehavior::chosen(const dom::Element& self) {
  for (const auto& option : options(self)) {
    if (option.has_state(dom::kStateChecked)) return option;
  }
  return {};
}

// The earlier choice has to be read before any state changes, since it decides whether a user
// action really changed something. Choosing the same option again, or choosing from code, raises
// no event.
void ListSelectBehavior::choose(const dom::Element& self, const dom::Element& option, bool by_user) {
  dom::Element before = chosen(self);
  for (dom::Element other : options(self)) {
    if (other != option) other.set_state(0, kChosen);
  }
  dom::Element(option).set_state(kChosen);
  if (by_user && before != option) raise(self, events::kSelectSelectionChanged);
}

bool ListSelectBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (!is_main_button(event, events::kMouseDown) || !is_within(event.target, self) || is_disabled(self))
    return false;
  // The walk goes up from the pressed element, so a press on something nested inside an option
  // counts as a press on the option. Disabled options are passed over.
  for (dom::Element e = event.target; e && e != self; e = e.parent()) {
    if (!is_option(e) || is_disabled(e)) continue;
    choose(self, e, true);
    return true;
  }
  return false;
}

// Up and Down move the choice while the select has the focus.
bool ListSelectBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  if (event.cmd != events::kKeyDown || event.sinking() || event.target != self || is_disabled(self))
    return false;
  if (event.key_code != events::kVkUp && event.key_code != events::kVkDown) return false;
  auto list = options(self);
  if (list.empty()) return false;
  // With nothing chosen yet, either key picks the first option. At the ends of the list the index
  // stays put and `choose` raises no event, but the key still counts as taken.
  auto at = std::find(list.begin(), list.end(), chosen(self));
  std::size_t index = at == list.end() ? 0 : static_cast<std::size_t>(at - list.begin());
  if (at != list.end()) {
    if (event.key_code == events::kVkUp && index > 0) --index;
    if (event.key_code == events::kVkDown && index + 1 < list.size()) ++index;
  }
  choose(self, list[index], true);
  return true;
}

// The first option with an equal value wins, and no event is raised. Without a match the current
// choice stays as it is.
bool ListSelectBehavior::set_value(const dom::Element& self, const events::Value& value) {
  for (const auto& option : options(self)) {
    if (!same_value(option_value(option), value)) continue;
    choose(self, option, false);
    return true;
  }
  return false;
}

bool ListSelectBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  if (call.method == kMethodGetValue) {
    dom::Element option = chosen(self);
    call.value = option ? option_value(option) : events::Value{};
    return true;
  }
  if (call.method == kMethodSetValue) {
    set_value(self, call.value);
    return true;
  }
  return false;
}

// The editor is built on `private_registry_`, which must therefore be declared before it in the
// class: members are constructed in declaration order and destroyed in reverse.
DropdownSelectBehavior::DropdownSelectBehavior(events::BehaviorRegistry& registry)
    : ListSelectBehavior(registry, "dropdown-select"),
      caption_editor_(private_registry_, "caption-edit", false) {}

// `:root` stands for the select here, so only a direct child counts and a caption nested deeper is
// not taken.
dom::Element DropdownSelectBehavior::caption(const dom::Element& self) {
  return css::select_first(self, ":root > caption");
}

dom::Element DropdownSelectBehavior::popup(const dom::Element& self) {
  return css::select_first(self, ":root > popup");
}

// Bare options move into a popup, and a caption is made when missing, so
// that every drop-down has the same shape for code and style to address.
void DropdownSelectBehavior::attached(const dom::Element& self) {
  dom::Element element = self;
  dom::Document* document = self.document();
  if (!document) return;
  if (!popup(self)) {
    dom::Element list = document->create_element("popup");
    for (const auto& child : self.children()) {
      if (is_option(child)) list.append(child);
    }
    element.append(list);
  }
  // Index 0 puts the caption ahead of the popup. It must exist before the code below, which
  // attaches the editor to it or writes the chosen text into it.
  if (!caption(self)) element.insert(document->create_element("caption"), 0);
  if (is_editable(self)) {
    caption_editor_.attached(caption(self));
    return;
  }
  // An option already checked comes first, then one marked `selected`, then the first in the list.
  // An editable select has returned by now and starts with no option picked for it.
  dom::Element option = chosen(self);
  if (!option) option = css::select_first(self, "option[selected], [role=option][selected]");
  if (!option && !options(self).empty()) option = options(self).front();
  if (option) choose(self, option, false);
}

void DropdownSelectBehavior::choose(const dom::Element& self, const dom::Element& option, bool by_user) {
  dom::Element before = chosen(self);
  // The base is told this is not a user choice, so it raises nothing; the event follows below,
  // once the caption already shows the new text for its handlers.
  ListSelectBehavior::choose(self, option, false);
  dom::Element shown = caption(self);
  if (is_editable(self)) {
    events::MethodCall call{kMethodSetText, {}, nullptr, option.text()};
    caption_editor_.on_method_call(shown, call);
  } else {
    shown.set_text(option.text());
  }
  if (by_user && before != option) raise(self, events::kSelectSelectionChanged);
}

bool DropdownSelectBehavior::on_mouse(const dom::Element& self, events::MouseEvent& event) {
  if (!is_main_button(event, events::kMouseDown) || !is_within(event.target, self) || is_disabled(self))
    return false;
  page::PageView* view = page::page_of(self);
  dom::Element list = popup(self);
  if (!view || !list) return false;
  if (!is_within(event.target, list)) {
    // An editable select's text is for typing: only its arrow drops the list.
    if (is_editable(self) && !on_arrow(self, event)) return false;
    toggle(self);
    return true;
  }
  // A press inside the popup that hits no enabled option leaves the list open.
  if (!ListSelectBehavior::on_mouse(self, event)) return false;
  view->hide_popup(list);
  return true;
}

// Opens the list, or closes it when open; a list with no options stays shut.
void DropdownSelectBehavior::toggle(const dom::Element& self) {
  page::PageView* view = page::page_of(self);
  dom::Element list = popup(self);
  if (!view || !list) return;
  // Closing is tried before options are counted, so a list emptied while open can still be closed.
  if (view->is_popup_shown(list)) {
    view->hide_popup(list);
  } else if (!options(self).empty()) {
    view->show_popup(list, self, page::kBelow);
  }
}

// An editable select types into its caption; Up and Down still move the
// choice, as in a list, and Alt+Down drops the list.
bool DropdownSelectBehavior::on_key(const dom::Element& self, events::KeyEvent& event) {
  // This test must precede the plain arrow handling, which ignores Alt and would move the choice
  // instead.
  if (event.cmd == events::kKeyDown && !event.sinking() && event.target == self &&
      event.key_code == events::kVkDown && (event.alt_state & events::kAltKey) && !is_disabled(self)) {
    toggle(self);
    return true;
  }
  if (event.target != self || !is_editable(self)) return ListSelectBehavior::on_key(self, event);
  if (event.cmd == events::kKeyDown && (event.key_code == events::kVkUp || event.key_code == events::kVkDown))
    return ListSelectBehavior::on_key(self, event);
  // The editor gets a copy aimed at the caption, so the caller's event keeps its target; only the
  // handled flag is carried back.
  events::KeyEvent forwarded = event;
  forwarded.target = caption(self);
  bool taken = caption_editor_.on_key(forwarded.target, forwarded);
  event.handled |= forwarded.handled;
  return taken;
}

bool DropdownSelectBehavior::on_method_call(const dom::Element& self, events::MethodCall& call) {
  if (call.method == kMethodGetText) {
    call.value = caption(self).text();
    if (is_editable(self)) caption_editor_.on_method_call(caption(self), call);
    return true;
  }
  if (!is_editable(self)) return ListSelectBehavior::on_method_call(self, call);
  if (call.method == kMethodGetValue || call.method == kMethodSetValue || call.method == kMethodSetText) {
    // Setting a value also marks the option that matches it, if there is one. That writes the
    // option's text into the caption, so the editor must get the call afterwards to have the last
    // word.
    if (call.method != kMethodGetValue) ListSelectBehavior::set_value(self, call.value);
    return caption_editor_.on_method_call(caption(self), call);
  }
  return false;
}

}  // namespace engine::controls
