/*
 * Runs the recipients box: it turns typed text and picked contacts into a set of distinct numbers
 * and shows them as chips ahead of the text input. The input's behavior translates keys and focus
 * loss into events, and the box's on_event acts on them. Edits start a short timer whose search
 * goes to the contact list, and the list's match count comes back as an event that sizes and opens
 * the popup. numbers_ decides what is a duplicate and what the composer receives, so code that
 * changes it must call update_count afterwards. Several requests pass pointers to local objects,
 * which relies on send_event being synchronous.
 */
#include "compose/addr_edit_ctrl.h"

#include <algorithm>

#include "base/app_events.h"
#include "base/element_settings.h"
#include "common/control_text.h"
#include "common/page_template.h"
#include "common/recipients.h"
#include "compose/message_input.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "tecore/model/contact.h"
#include "tecore/util/utf.h"
#include "views/compose_ids.h"

namespace TeGui {
namespace {

using engine::dom::Element;
namespace ev = engine::events;

// The walk starts at the element itself, so a box counts as inside itself.
bool inside(const Element& element, const Element& box) {
  for (Element at = element; at.is_valid(); at = at.parent())
    if (at == box) return true;
  return false;
}

bool is_number(std::u16string_view token) {
  if (token.empty()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char16_t c = token[i];
    // A plus passes just in first place and with something after it: "+86" is a number, while "+"
    // alone and "8+6" are not.
    if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'+' && token.size() > 1)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::u16string> typed_numbers(std::u16string_view text) {
  std::vector<std::u16string> numbers;
  const std::u16string_view separators(kRecipientSeparators);
  std::size_t start = 0;
  // The bound includes text.size(), where substr still gives an empty token that is_number
  // rejects, so text ending in a separator is harmless. Without a separator in a 5-character text,
  // end becomes 5 and start 6, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view token = text.substr(start, end - start);
    if (is_number(token)) numbers.emplace_back(token);
    start = end + 1;
  }
  return numbers;
}

addr_edit_ctrl::addr_edit_ctrl()
    : ElementHandler(ev::kMouseGroup | ev::kFocusGroup | ev::kTimerGroup | ev::kBehaviorGroup) {}

// Looks up the parts once and keeps them. The page's first ".addr" element serves as the pattern
// for later chips: its HTML is stored and the element removed, so the sample is not shown as a
// recipient.
void addr_edit_ctrl::attached(const Element& self) {
  self_ = self;
  count_ = engine::css::select_first(self, "#addr-count");
  to_box_ = engine::css::select_first(self, "#to-box");
  list_ = engine::css::select_first(self, "#contact-editor");
  popup_ = engine::css::select_first(self, "#contact-editor>popup");
  input_ = engine::css::select_first(self, "widget[type=text]");
  Element chip = engine::css::select_first(self, ".addr");
  if (chip.is_valid()) {
    chip_template_ = TeCore::utf8_to_utf16(chip.outer_html());
    chip.remove();
  }
}

void addr_edit_ctrl::detached(const Element& self) {
  numbers_.clear();
  ElementHandler::detached(self);
}

bool addr_edit_ctrl::on_mouse(const Element& /*self*/, ev::MouseEvent& event) {
  if (event.sinking() || event.cmd != ev::kMouseUp) return false;
  // A click anywhere in the box puts the caret in the input. The event is still reported as
  // unhandled.
  focus_input();
  return false;
}

bool addr_edit_ctrl::on_focus(const Element& /*self*/, ev::FocusEvent& event) {
  if (event.sinking() || event.cmd != ev::kFocusLost || !event.by_mouse) return false;
  // Focus moving between parts of the box, such as from the input to a chip's button, must not
  // clear the typed text.
  if (event.other.is_valid() && inside(event.other, self_)) return false;
  // The input has committed its text already (addr_editbox, at the target).
  hide_popup(true);
  return false;
}

bool addr_edit_ctrl::on_timer(const Element& /*self*/, unsigned id) {
  if (id != kSearchTimer) return false;
  // The delay is set to 0 before searching so that one edit leads to one search, not a repeating
  // one.
  if (auto* view = engine::page::page_of(self_)) view->set_timer(self_, kSearchTimer, 0);
  search(true);
  return true;
}

bool addr_edit_ctrl::on_event(const Element& /*self*/, ev::BehaviorEvent& event) {
  if (event.sinking()) return false;
  auto* view = engine::page::page_of(self_);
  switch (event.cmd) {
    case ev::kButtonClick:
      return on_button(event.target);
    case ev::kEditValueChanged:
      // Edits outside the chip area are left unhandled and do not start a search.
      if (!inside(event.target, to_box_)) return false;
      if (view) view->set_timer(self_, kSearchTimer, kSearchDelayMs);
      return true;
    case EV_SEARCH_COUNT:
      // No match closes the popup but keeps the typed text, since it may be a number that is not
      // in the address book.
      if (event.reason == 0) {
        hide_popup(false);
        return true;
      }
      // The height is set before the popup opens. It opens just when the input still holds text,
      // because the answer may concern a search for everything or text that has since been
      // cleared.
      fit_popup(event.reason);
      if (!trim_blanks(input_text()).empty()) show_popup();
      return true;
    case EV_OPEN_POPUP:
      if (popup_shown()) {
        // The reason is the key code that addr_editbox posts: 38 is Up and 40 is Down. Other
        // reasons move by 0.
        const int step = event.reason == 38 ? -1 : event.reason == 40 ? 1 : 0;
        // The reason is unsigned, so a step of -1 arrives as the largest value and reads as -1
        // again once cast back to a signed type.
        send_to_list(EV_MOVE_CURRENT, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(step)));
      } else {
        search_all();
        show_popup();
        focus_input();
      }
      return true;
    case EV_CLOSE_POPUP:
      hide_popup(false);
      return true;
    case EV_ROW_PRESSED:
      add_current_contact();
      update_count();
      hide_popup(true);
      focus_input();
      return true;
    // The reason points to the caller's vector, and the numbers are appended to what it already
    // holds. They come in the set's sorted order, not in the order of the chips.
    case EV_GET_RECIPIENTS:
      if (auto* out = event.reason_as<std::vector<std::u16string>>())
        out->insert(out->end(), numbers_.begin(), numbers_.end());
      return true;
    case EV_COMMIT_RECIPIENT:
      commit(event.reason == 0);
      return true;
    case EV_REMOVE_LAST_CHIP:
      // The input is the last child, so the last chip sits at count - 2: with three chips the
      // count is 4 and index 2 is taken. Fewer than two children means there is no chip to remove.
      if (to_box_.is_valid() && to_box_.child_count() >= 2) {
        remove_chip(to_box_.child(to_box_.child_count() - 2));
        update_count();
      }
      return true;
    default:
      return false;
  }
}

bool addr_edit_ctrl::on_button(const Element& button) {
  const int id = get_int_setting(button, "-btnid", 0);
  if (id == kRemoveRecipientButton) {
    // The remove button sits directly in its chip, so its parent is the element that carries the
    // number.
    remove_chip(button.parent());
    update_count();
    return true;
  }
  if (id == kMobileOnlyButton) {
    // The list learns the new filter first and then gets the same text again, so its matches
    // follow the filter. With an empty input the popup is left as it is.
    send_to_list(EV_MOBILE_ONLY, button.has_state(engine::dom::kStateChecked) ? 1 : 0);
    search(false);
    return true;
  }
  return false;
}

// Turns the input into recipients. With the popup open, the list's current contact wins over the
// typed text: typing "139" while a contact is current adds that contact's number and drops "139".
// The typed numbers are used when the popup is closed or no contact is current.
void addr_edit_ctrl::commit(bool refocus) {
  // Read before anything else, because hide_popup(true) empties the input.
  const std::u16string text = trim_blanks(input_text());
  if (popup_shown()) {
    const bool added = add_current_contact();
    hide_popup(true);
    if (!added) add_typed_numbers(text);
  } else {
    add_typed_numbers(text);
  }
  if (!text.empty()) search_all();
  set_input_text("");
  update_count();
  if (refocus) focus_input();
}

// Sends the trimmed text to the list. If nothing but blanks is left, `hide` decides whether the
// popup closes and the blanks are cleared.
void addr_edit_ctrl::search(bool hide) {
  std::u16string text = trim_blanks(input_text());
  if (!text.empty())
    send_to_list(EV_RESULT_PICKED, reinterpret_cast<std::uintptr_t>(&text));
  else if (hide)
    hide_popup(true);
}

void addr_edit_ctrl::search_all() {
  std::u16string all = u"*";
  send_to_list(EV_RESULT_PICKED, reinterpret_cast<std::uintptr_t>(&all));
}

bool addr_edit_ctrl::popup_shown() const {
  auto* view = engine::page::page_of(self_);
  return view && popup_.is_valid() && view->is_popup_shown(popup_);
}

void addr_edit_ctrl::show_popup() {
  auto* view = engine::page::page_of(self_);
  if (!view || !popup_.is_valid() || popup_shown()) return;
  list_.set_style_attribute("visibility", "visible");
  view->show_popup(popup_, list_, 2);
}

void addr_edit_ctrl::fit_popup(std::size_t matches) {
  if (!popup_.is_valid()) return;
  // The list keeps room for its most rows (the windowed list counts them
  // from its height); the popup shows only the rows that hold a match.
  const int row_height = get_int_setting(popup_, "-row-height", 0);
  const int most_rows = get_int_setting(popup_, "-most-rows", 0);
  if (row_height <= 0 || most_rows <= 0) return;
  // The minimum is taken as size_t, so a huge match count cannot overflow the int. With rows of 24
  // pixels and at most 8 of them, 3 matches give 72px and 500 give 192px.
  const int rows = static_cast<int>(std::min<std::size_t>(matches, static_cast<std::size_t>(most_rows)));
  popup_.set_style_attribute("height", std::to_string(rows * row_height) + "px");
}

void addr_edit_ctrl::hide_popup(bool clear) {
  // Clearing comes before the check, so the input is emptied even when no popup is open.
  if (clear) set_input_text("");
  if (!popup_shown()) return;
  list_.set_style_attribute("visibility", "hidden");
  // The page is not null here, as popup_shown has just found it.
  engine::page::page_of(self_)->hide_popup(popup_);
}

// Asks the list to fill in its current contact; an id still 0 means there was none. True means a
// contact was found, even if it has no number or is already a recipient, so commit does not fall
// back to the typed text then.
bool addr_edit_ctrl::add_current_contact() {
  TeCore::Mdl::Contact contact;
  send_to_list(EV_FILL_CONTACT, reinterpret_cast<std::uintptr_t>(&contact));
  if (contact.id == 0) return false;
  const std::u16string number = contact.getTopField().data.value;
  if (!number.empty() && numbers_.insert(number).second) add_chip(number, contact.getDisplayName(nullptr));
  return true;
}

void addr_edit_ctrl::add_typed_numbers(std::u16string_view text) {
  for (const std::u16string& number : typed_numbers(text))
    if (numbers_.insert(number).second) add_chip(number, u"");
}

// Builds the chip from the stored pattern. The HTML can be inserted at the front, so the chip is
// created there and then moved to just before the input.
void addr_edit_ctrl::add_chip(const std::u16string& number, const std::u16string& name) {
  if (!to_box_.is_valid() || chip_template_.empty()) return;
  // Names and numbers are the user's and the address book's: the filler
  // escapes them, in the text and in the attribute alike.
  to_box_.prepend_html(TeCore::utf16_to_utf8(fill_template(chip_template_, number, name, number)));
  const std::size_t n = to_box_.child_count();
  Element chip = to_box_.child(0);
  // The chips keep the order they were added in; the input stays last.
  if (n >= 2) {
    chip.detach();
    // n was counted with the new chip in place. For chips A and B, the children are C, A, B, input
    // and n is 4; once C is detached, index 2 lies between B and the input.
    to_box_.insert(chip, n - 2);
  }
  if (auto* view = engine::page::page_of(to_box_)) view->repaint(to_box_);
}

// Drops the number named by the chip's "-addr-id" and then the chip itself. An element without
// that setting is left alone. The callers update the count.
void addr_edit_ctrl::remove_chip(const Element& chip) {
  if (!chip.is_valid()) return;
  const auto id = setting_text(chip, "-addr-id");
  if (!id || id->empty()) return;
  numbers_.erase(TeCore::utf8_to_utf16(*id));
  Element(chip).remove();
}

void addr_edit_ctrl::update_count() {
  // The label still shows the count from before the change, which makes it the record of the
  // previous state.
  const int old_count = count_.is_valid() ? parse_leading_int(count_.text()).value_or(0) : 0;
  const int new_count = static_cast<int>(numbers_.size());
  if (count_.is_valid()) count_.set_text(std::to_string(new_count));
  Element panel = engine::css::select_first(self_.root(), "#message-input-panel");
  auto* view = engine::page::page_of(self_);
  if (!panel.is_valid() || !view) return;
  // Told whatever the text: the composer decides with its own text, and a
  // change missed here would leave the send button off for good.
  if (old_count > 0 && new_count == 0) view->post_event(panel, EV_SIGNED_IN, 0, self_);
  if (old_count == 0 && new_count > 0) view->post_event(panel, EV_SIGNED_IN, 1, self_);
}

std::u16string addr_edit_ctrl::input_text() const { return control_text(input_); }

void addr_edit_ctrl::set_input_text(std::string_view text) {
  if (!input_.is_valid()) return;
  engine::controls::set_value(input_, std::string(text));
  if (auto* view = engine::page::page_of(input_)) view->repaint(input_);
}

void addr_edit_ctrl::focus_input() {
  auto* view = engine::page::page_of(self_);
  if (!view || !input_.is_valid()) return;
  view->set_focus(input_);
  view->scroll_into_view(input_);
}

bool addr_edit_ctrl::send_to_list(unsigned code, std::uintptr_t reason) {
  auto* view = engine::page::page_of(self_);
  return view && list_.is_valid() && view->send_event(list_, code, reason, self_);
}

addr_editbox::addr_editbox(ev::BehaviorRegistry& registry)
    : Behavior("addr-editbox", ev::kKeyGroup | ev::kFocusGroup | ev::kBehaviorGroup, registry) {}

// Posts the box's events for the keys it knows. Returning true for Enter, Space and the vertical
// arrows keeps them from the input, so a space ends a number instead of being typed; the other
// keys go on to edit as usual.
bool addr_editbox::on_key(const Element& self, ev::KeyEvent& event) {
  if (event.cmd != ev::kKeyDown || event.target != self) return false;
  auto* view = engine::page::page_of(self);
  if (!view) return false;
  // Seen while sinking, before the input edits its text.
  if (!event.sinking()) return false;
  switch (event.key_code) {
    case ev::kVkEnter:
    case ev::kVkSpace:
      view->post_event(self, EV_COMMIT_RECIPIENT, 0, self);
      return true;
    case ev::kVkUp:
    case ev::kVkDown:
      view->post_event(self, EV_OPEN_POPUP, event.key_code, self);
      return true;
    case ev::kVkEscape:
      view->post_event(self, EV_CLOSE_POPUP, 0, self);
      return false;
    case ev::kVkBackspace:
      // Only a Backspace that has no character left to delete takes a chip.
      if (control_text(self).empty()) view->post_event(self, EV_REMOVE_LAST_CHIP, 0, self);
      return false;
    case ev::kVkDelete:
      if (control_text(self).empty()) view->post_event(self, EV_CLOSE_POPUP, 0, self);
      return false;
    default:
      return false;
  }
}

bool addr_editbox::on_focus(const Element& self, ev::FocusEvent& event) {
  if (event.sinking() || event.cmd != ev::kFocusLost || event.target != self) return false;
  // Climbs to the enclosing box, so that a focus move within it does not commit half-typed text.
  Element box = self.parent();
  while (box.is_valid() && box.attribute("id") != "addr-edit-ctrl") box = box.parent();
  if (event.other.is_valid() && inside(event.other, box)) return false;
  auto* view = engine::page::page_of(self);
  if (!view) return false;
  // The popup must close first: commit would otherwise take the list's current contact in place of
  // what was typed. EV_CLOSE_POPUP leaves the text in the input for the check below.
  view->send_event(self, EV_CLOSE_POPUP, 0, self);
  // Taken at once, without calling the focus back: the box clears its input
  // right after, when the focus went by a click.
  if (!trim_blanks(control_text(self)).empty())
    view->send_event(self, EV_COMMIT_RECIPIENT, kCommitQuietly, self);
  return false;
}

}  // namespace TeGui
