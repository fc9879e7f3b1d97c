/*
 * Runs the message composer: it keeps the character and part counters current, enables the send
 * button and hands the finished message to the window. Edits start a timer, and its tick recounts
 * the text and decides on the button. The button's "off" attribute, switched by EV_SIGNED_IN,
 * overrides that decision, so text alone cannot enable sending while it is set. The send button
 * and Ctrl+Enter both end in send, which clears the text after EV_SEND_MESSAGE was accepted.
 */
#include "compose/message_input.h"

#include <cwctype>
#include <string>
#include <vector>

#include "base/app_events.h"
#include "base/element_settings.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "tecore/model/message.h"
#include "tecore/util/utf.h"
#include "views/compose_ids.h"

namespace TeGui {
namespace {

using engine::dom::Element;
namespace ev = engine::events;

bool is_blank(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

Element text_box(const Element& self) { return engine::css::select_first(self, "plaintext"); }

Element send_button(const Element& self) {
  return engine::css::select_first(self, "[btnid=\"" + std::to_string(kSendButton) + "\"]");
}

std::u16string box_text(const Element& self) {
  Element box = text_box(self);
  return box.is_valid() ? TeCore::utf8_to_utf16(engine::controls::value_text(box)) : std::u16string();
}

// The compose page's recipients box answers whether it holds a number; the
// conversation page has none and always has its peer.
bool has_recipients(const Element& self) {
  Element box = engine::css::select_first(self.root(), "#addr-edit-ctrl");
  if (!box.is_valid()) return true;
  std::vector<std::u16string> numbers;
  // The vector is local, so the request must be a synchronous send: the box has filled it by the
  // time the call returns.
  if (auto* view = engine::page::page_of(box))
    view->send_event(box, EV_GET_RECIPIENTS, reinterpret_cast<std::uintptr_t>(&numbers), self);
  return !numbers.empty();
}

// Gives the "-value" of the checked mode control, or 0 when none is checked.
int send_mode(const Element& self) {
  Element mode = engine::css::select_first(self, "[name=msg-mode]:checked");
  return mode.is_valid() ? get_int_setting(mode, "-value", 0) : 0;
}

void focus_text(const Element& self) {
  Element box = text_box(self);
  auto* view = engine::page::page_of(self);
  if (view && box.is_valid()) view->set_focus(box);
}

}  // namespace

// For text that is all blanks, begin reaches end, the second loop does not run and the result is
// empty.
std::u16string trim_blanks(std::u16string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// Counts UTF-16 units after trimming, so a character outside the basic plane counts as two. One
// unit above 0xFF lowers the part size for the whole text from 160 to 70.
sms_parts count_sms_parts(std::u16string_view text) {
  const std::u16string trimmed = trim_blanks(text);
  const int n = static_cast<int>(trimmed.size());
  bool narrow = n > 0;
  for (char16_t c : trimmed) narrow = narrow && c <= 0xFF;
  const int size = narrow ? 160 : 70;
  // Rounds up: 160 narrow characters give 319 / 160 = 1 part with 0 left, and 161 give 2 parts
  // with 159 left. With a wide character, 71 give 2 parts with 69 left. Empty text counts as 1
  // part with 70 left.
  const int parts = n == 0 ? 1 : (n + size - 1) / size;
  return {parts, parts * size - n};
}

message_input::message_input(ev::BehaviorRegistry& registry)
    : Behavior("message-input", ev::kKeyGroup | ev::kTimerGroup | ev::kBehaviorGroup, registry) {}

bool message_input::on_event(const Element& self, ev::BehaviorEvent& event) {
  if (event.sinking()) return false;
  auto* view = engine::page::page_of(self);
  if (event.cmd == ev::kButtonClick) {
    const int id = get_int_setting(event.target, "-btnid", -1);
    if (id == kSendButton) {
      send(self);
      return true;
    }
    if (id == kCancelComposeButton) {
      if (view) view->post_event(self, EV_COMPOSE_CANCELLED, 0, self);
      return true;
    }
    return false;
  }
  if (event.cmd == ev::kEditValueChanged) {
    // Counting waits for the timer, so the work is not done inside the edit event itself.
    if (view) view->set_timer(self, kCountTimer, kCountDelayMs);
    return false;
  }
  if (event.cmd == EV_SET_COMPOSE_TEXT && event.reason) {
    Element box = text_box(self);
    if (!box.is_valid() || !view) return true;
    engine::controls::set_value(box, TeCore::utf16_to_utf8(*event.reason_as<std::u16string>()));
    // Posts the event that typing would cause, so the counters and the button follow the new text
    // by the same path.
    view->post_event(box, ev::kEditValueChanged, 0, box);
    return true;
  }
  if (event.cmd == EV_SIGNED_IN) {
    Element button = send_button(self);
    if (!button.is_valid()) return true;
    // Reason 1 lifts the block, yet the button is enabled just when there is text. Other reasons
    // set "off" as well as the disabled state, because the next recount would otherwise enable the
    // button again.
    if (event.reason == 1) {
      button.remove_attribute("off");
      // The second argument names the state bits to clear, so this enables the button.
      if (!box_text(self).empty()) button.set_state(0, engine::dom::kStateDisabled);
    } else {
      button.set_attribute("off", "");
      button.set_state(engine::dom::kStateDisabled);
    }
    return true;
  }
  return false;
}

bool message_input::on_timer(const Element& self, unsigned id) {
  if (id != kCountTimer) return false;
  if (auto* view = engine::page::page_of(self)) view->set_timer(self, kCountTimer, 0);
  on_value_changed(self);
  return true;
}

bool message_input::on_key(const Element& self, ev::KeyEvent& event) {
  // Taken while sinking, before the text box would make it a line break.
  if (!event.sinking() || event.cmd != ev::kKeyDown || event.key_code != ev::kVkEnter ||
      !(event.alt_state & ev::kCtrlKey) || event.target == self)
    return false;
  // The parts are then looked up from the text box's parent; self stands in when the target has no
  // parent.
  Element composer = event.target.parent();
  send(composer.is_valid() ? composer : self);
  return true;
}

// Recounts after an edit. Sending needs both text that is not blank and a recipient.
void message_input::on_value_changed(const Element& self) {
  const std::u16string text = trim_blanks(box_text(self));
  set_counters(self, count_sms_parts(text));
  set_send_enabled(self, !text.empty() && has_recipients(self));
}

void message_input::set_counters(const Element& self, sms_parts parts) {
  Element left = engine::css::select_first(self, "#char-count");
  Element count = engine::css::select_first(self, "#msg-count");
  if (left.is_valid()) left.set_text(std::to_string(parts.left));
  if (count.is_valid()) count.set_text(std::to_string(parts.parts));
  // The mark for a message of several parts goes on the counter's parent, so that the page can
  // style the whole line: 161 narrow characters set it, and going back to 160 removes it.
  if (!left.is_valid() || !left.parent().is_valid()) return;
  if (parts.parts >= 2)
    left.parent().set_attribute("concatenate", "");
  else
    left.parent().remove_attribute("concatenate");
}

void message_input::set_send_enabled(const Element& self, bool enabled) {
  Element button = send_button(self);
  if (!button.is_valid()) return;
  // "off" wins over `enabled`: a recount with text in the box still leaves the button disabled
  // while the attribute is there.
  if (button.has_attribute("off") || !enabled)
    button.set_state(engine::dom::kStateDisabled);
  else
    button.set_state(0, engine::dom::kStateDisabled);
}

// Sends the trimmed text with the chosen mode. Blank text sends nothing, but the focus returns to
// the text box in either case.
void message_input::send(const Element& self) {
  const std::u16string text = trim_blanks(box_text(self));
  auto* view = engine::page::page_of(self);
  if (!text.empty() && view) {
    TeCore::Mdl::Message message;
    message.body = text;
    message.type = send_mode(self);
    // The text goes only once the window took the send: a refused one (no
    // recipient) leaves the user's text where it was.
    if (view->send_event(self, EV_SEND_MESSAGE, reinterpret_cast<std::uintptr_t>(&message), self)) {
      engine::controls::set_value(text_box(self), std::string());
      // The button and the counters are reset at once here, without waiting for the count timer.
      set_send_enabled(self, false);
      set_counters(self, {});
    }
  }
  focus_text(self);
  if (view) view->repaint(self);
}

}  // namespace TeGui
