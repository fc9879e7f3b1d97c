/*
 * Turns edits of a text box into searches of a neighbouring list. An edit arms a timer; when it
 * runs out, the box is read, its text goes to the target and the busy state follows whether that
 * text is empty. Clearing skips the wait. The elements looked up on attachment serve the later
 * calls.
 */
#include "contacts/search_input_ctrl.h"

#include "base/app_events.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {
constexpr unsigned kSearchInputEvents = kKeyGroup | kTimerGroup | kBehaviorGroup;
constexpr unsigned kPauseTimer = 0;
}  // namespace

search_input_ctrl::search_input_ctrl() : ElementHandler(kSearchInputEvents) {}

void search_input_ctrl::attached(const Element& self) {
  element_ = self;
  input_ = engine::css::select_first(self, "input[type=text]");
  // With no parent or no searchable element target_ stays empty, and send_text does nothing.
  if (Element parent = self.parent()) target_ = engine::css::select_first(parent, "[searchable]");
}

std::u16string search_input_ctrl::text() const {
  return TeCore::utf8_to_utf16(engine::controls::value_text(input_));
}

void search_input_ctrl::send_text(const std::u16string& text) const {
  auto* view = engine::page::page_of(element_);
  if (!view || !target_) return;
  // The event carries the address of the caller's string, so it is sent, not posted: a queued
  // event would outlive that string.
  view->send_event(target_, EV_RESULT_PICKED, reinterpret_cast<std::uintptr_t>(&text), element_);
}

bool search_input_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kPauseTimer) return false;
  auto* view = engine::page::page_of(self);
  if (view) view->set_timer(self, kPauseTimer, 0);
  const std::u16string typed = text();
  send_text(typed);
  // Busy only while a text is searched: an emptied box is idle again.
  if (typed.empty())
    element_.set_state(0, engine::dom::kStateBusy);
  else
    element_.set_state(engine::dom::kStateBusy);
  if (view) view->repaint(element_);
  return true;
}

void search_input_ctrl::clear() {
  engine::controls::set_value(input_, std::string());
  element_.set_state(0, engine::dom::kStateBusy);
  auto* view = engine::page::page_of(element_);
  // A pause still running from earlier typing would send the empty text a second time.
  if (view) view->set_timer(element_, kPauseTimer, 0);
  send_text(std::u16string());
  if (!view) return;
  view->repaint(element_);
  view->set_focus(input_);
}

bool search_input_ctrl::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      if (event.target.attribute("btnid") != std::to_string(kClearSearchButton)) return false;
      clear();
      return true;
    case kEditValueChanged:
      if (event.target != input_) return false;
      // Keys at 0, 100 and 200 ms restart one timer, so a single search goes out near 450 ms.
      if (auto* view = engine::page::page_of(self)) view->set_timer(self, kPauseTimer, kPauseMs);
      return false;
    case EV_CLEAR_SEARCH:
      clear();
      return true;
    default:
      return false;
  }
}

}  // namespace TeGui
