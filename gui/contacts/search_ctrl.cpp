/*
 * Drives a search box with a popup of matching contacts. An edit starts a pause timer, and when
 * that fires the popup opens or, if already open, is filled again. Timer, key, focus and clear
 * handlers do not open or close the popup themselves: they post events that come back to
 * `on_event`. Picking a row puts its text in the box, posts the contact's id and closes the popup.
 * `shown_` tells these paths whether the popup is up.
 */
#include "contacts/search_ctrl.h"

#include "base/app_events.h"
#include "base/element_settings.h"
#include "common/page_template.h"
#include "contacts/contact_matches.h"
#include "contacts/picker_area.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "engine/page/popup_placement.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;

namespace {
constexpr unsigned kSearchCtrlEvents = kKeyGroup | kFocusGroup | kTimerGroup | kBehaviorGroup;
constexpr unsigned kPickerPauseTimer = 0;
constexpr char kPickerRow[] = "[role=option]";

// Strips the full-width space U+3000 as well as the ASCII blanks. A text of blanks alone becomes
// empty, which `contact_matches` answers with every contact.
std::u16string trimmed(const std::u16string& text) {
  const auto first = text.find_first_not_of(u" \t\r\n\u3000");
  if (first == std::u16string::npos) return {};
  const auto last = text.find_last_not_of(u" \t\r\n\u3000");
  return text.substr(first, last - first + 1);
}

}  // namespace

search_ctrl::search_ctrl() : ElementHandler(kSearchCtrlEvents) {}

void search_ctrl::attached(const Element& self) {
  element_ = self;
  input_ = engine::css::select_first(self, "input[type=text]");
  popup_ = engine::css::select_first(self, "popup");
  list_ = engine::css::select_first(self, "#result-list");
  clear_ = engine::css::select_first(self, "#btn-search-clear");
  shown_ = false;
  // The first row as the page gives it is the template of every row.
  if (Element row = list_ ? engine::css::select_first(list_, kPickerRow) : Element()) {
    // The markup is saved before the row is removed; without the removal the unfilled template
    // would stand in the list as a result.
    row_template_ = row.outer_html();
    row.remove();
  }
}

std::u16string search_ctrl::text() const {
  return TeCore::utf8_to_utf16(engine::controls::value_text(input_));
}

void search_ctrl::post(unsigned code, std::uintptr_t reason) const {
  if (auto* view = engine::page::page_of(element_)) view->post_event(element_, code, reason, element_);
}

void search_ctrl::show_clear_button(bool shown) {
  if (clear_) clear_.set_style_attribute("display", shown ? "block" : "none");
}

void search_ctrl::open() {
  auto* view = engine::page::page_of(element_);
  if (!view || !popup_) return;
  view->show_popup(popup_, element_, engine::page::kBelow);
  shown_ = true;
  show_clear_button(true);
  fill(trimmed(text()));
}

void search_ctrl::close() {
  if (!shown_) return;
  // Cleared before the popup is hidden, so that a dismissal event caused by the hiding finds it
  // false and does nothing.
  shown_ = false;
  if (auto* view = engine::page::page_of(element_); view && popup_) view->hide_popup(popup_);
  show_clear_button(!text().empty());
}

void search_ctrl::clear() {
  engine::controls::set_value(input_, std::string());
  // With the popup up, `close` hides the button later, as the text is empty by then; otherwise it
  // must be hidden here.
  if (shown_)
    post(EV_CLOSE_POPUP);
  else
    show_clear_button(false);
}

void search_ctrl::fill(const std::u16string& text) {
  if (!list_) return;
  std::string rows;
  const auto found = contact_matches(text, kFetched);
  // The loop needs its own bound: for an empty text `contact_matches` returns the whole book
  // whatever limit it is given.
  for (std::size_t i = 0; i < found.size() && i < kShownRows; ++i)
    rows += fill_template(std::string_view(row_template_), 0, found[i].id, found[i].display_name);
  list_.set_inner_html(rows);
}

void search_ctrl::pick() {
  Element row = engine::css::select_first(list_, "[role=option]:checked");
  if (!row) return;
  // An id that does not parse becomes 0 and is dropped with the other values below 1, so the box
  // and the popup stay as they were.
  const int id = parse_leading_int(row.attribute("result-id")).value_or(0);
  if (id < 1) return;
  engine::controls::set_value(input_, row.text());
  post(EV_CURRENT_CONTACT, static_cast<std::uintptr_t>(id));
  close();
}

bool search_ctrl::on_key(const Element& /*self*/, KeyEvent& event) {
  // Posted even when the popup is down, where `close` returns at once. The key is not consumed.
  if (!event.sinking() && event.cmd == kKeyDown && event.key_code == kVkEscape) post(EV_CLOSE_POPUP);
  return false;
}

bool search_ctrl::on_focus(const Element& /*self*/, FocusEvent& event) {
  if (event.sinking() || event.cmd != kFocusLost) return false;
  if (clicked_outside_picker(event)) post(EV_CLOSE_POPUP);
  return false;
}

bool search_ctrl::on_timer(const Element& self, unsigned id) {
  if (id != kPickerPauseTimer || self != element_) return false;
  // Ends the timer, so that one pause in typing leads to one search.
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kPickerPauseTimer, 0);
  if (shown_) {
    show_clear_button(true);
    fill(trimmed(text()));
  } else {
    post(EV_OPEN_POPUP);
  }
  return true;
}

bool search_ctrl::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      if (get_int_setting(event.target, "-btnid", 0) != kClearSearchButton ||
          !lies_within(event.target, self))
        return false;
      clear();
      return true;
    case kEditValueChanged:
      if (event.target != input_) return false;
      // Each edit sets the same timer again: three letters typed in quick succession lead to one
      // search after the last, not three.
      if (auto* view = engine::page::page_of(self)) view->set_timer(self, kPickerPauseTimer, kPauseMs);
      return false;
    case kSelectSelectionChanged:
      if (event.target != list_) return false;
      pick();
      return true;
    case kPopupDismissed:
      // The page hid the popup itself (a press elsewhere).
      if (event.target == popup_ && shown_) {
        shown_ = false;
        show_clear_button(!text().empty());
      }
      return false;
    case EV_OPEN_POPUP:
      open();
      return true;
    case EV_CLOSE_POPUP:
      close();
      return true;
    default:
      return false;
  }
}

}  // namespace TeGui
