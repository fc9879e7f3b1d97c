/*
 * Serves a whole area from one handler. A key pressed outside the box only moves the focus there;
 * the edit that follows raises a change event, and its handler passes the box's full text to the
 * list.
 */
#include "contacts/quick_search.h"

#include "base/app_events.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {
constexpr unsigned kQuickSearchEvents = kKeyGroup | kBehaviorGroup;
constexpr char kBox[] = "#quick-search-input";

bool is_text_area(const Element& element) {
  const std::string tag = element.tag();
  return tag == "textarea" || tag == "plaintext";
}

}  // namespace

quick_search::quick_search(BehaviorRegistry& registry)
    : Behavior("quick-search", kQuickSearchEvents, registry) {}

bool quick_search::on_key(const Element& self, KeyEvent& event) {
  if (event.cmd != kKeyDown || event.sinking() || event.alt_state != 0) return false;
  // Single-line inputs are not spared: a key typed in one of them moves the focus to the box too.
  if (!event.target || is_text_area(event.target)) return false;
  Element box = engine::css::select_first(self, kBox);
  auto* view = engine::page::page_of(self);
  if (!box || !view || event.target == box) return false;
  // The character of this key lands in the box.
  view->set_focus(box);
  return true;
}

bool quick_search::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking() || event.cmd != kEditValueChanged) return false;
  Element box = engine::css::select_first(self, kBox);
  Element contacts = engine::css::select_first(self, "#contacts");
  auto* view = engine::page::page_of(self);
  if (!box || event.target != box || !contacts || !view) return false;
  const std::u16string text = TeCore::utf8_to_utf16(engine::controls::value_text(box));
  // The reason carries the address of a local string, so the event has to be sent, not posted: a
  // posted one would arrive after `text` is gone. A receiver that needs the text later must copy
  // it.
  view->send_event(contacts, EV_RESULT_PICKED, reinterpret_cast<std::uintptr_t>(&text), self);
  return false;
}

}  // namespace TeGui
