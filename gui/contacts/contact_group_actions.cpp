// What the user does in the grouped contacts panel: filter buttons, rows
// pressed, keys, the context menu, the card and its links, deleting.

#include "base/app_events.h"
#include "base/confirm_delete.h"
#include "base/element_settings.h"
#include "base/string_table.h"
#include "common/thread_target.h"
#include "contacts/contact_group_ctrl.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "tecore/model/number_key.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;

namespace {

// Either role counts as a row for a mouse press, while the context menu further down accepts only
// "option".
constexpr char kRowSelector[] = "[role=option],[role=options]";

// Empty, non-numeric and out-of-range text all give 0, which the callers treat as no id or no
// value.
int decimal(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// The event carries the address of this function's own copy, so it must be sent and not posted: a
// posted one would be handled after the copy is gone.
void send_target(const Element& to, thread_target target) {
  if (auto* view = engine::page::page_of(to))
    view->send_event(to, EV_OPEN_THREAD, reinterpret_cast<std::uintptr_t>(&target), to);
}

thread_target target_for(const std::u16string& number, const std::u16string& name) {
  thread_target target;
  target.key = TeCore::Mdl::number_key(number);
  target.number = number;
  target.name = name;
  return target;
}

}  // namespace

bool contact_group_ctrl::event_hook(const Element& /*list*/, BehaviorEvent& event) {
  // Skipping the sinking phase leaves each event to be handled on its way back up, and nothing
  // here runs before there is a model.
  if (event.sinking() || !model_) return false;
  switch (event.cmd) {
    case kButtonClick:
      return on_button(event);
    case kMenuItemClick:
      return on_menu_item(event);
    case kHyperlinkClick:
      return on_link(event);
    case kVisualStatusChanged:
      // A search ends when the list is visible again after a status change. The event is still
      // reported as unhandled, so others can react to it too.
      if (model_->searching() && list_ && engine::css::is_visible(list_)) {
        model_->leave_search();
        show(element_, false);
      }
      return false;
    case EV_RESULT_PICKED: {
      const auto* text = event.reason_as<const std::u16string>();
      // An event without text starts a search for the empty string.
      model_->search(text ? *text : std::u16string());
      return true;
    }
    default:
      return false;
  }
}

bool contact_group_ctrl::on_button(BehaviorEvent& event) {
  const int button = get_int_setting(event.target, "-btnid", 0);
  if (button == kCloseCardButton) {
    hide_card();
    return true;
  }
  if (button != kContactFilterButton) return false;
  int chosen = get_int_setting(event.target, "-value", 0);
  // The style setting wins; the attribute is asked only when the setting is missing or 0.
  if (chosen == 0) chosen = decimal(event.target.attribute("value"));
  // The same mode again only ends a search: the groups come back at once.
  if (model_->choose_mode(chosen)) {
    show_current();
    show(element_, false);
  }
  return true;
}

// Turns a row element into the model's index: with first_shown() at 40, the container's child 3 is
// item 43. An empty element, or one that is not a direct child of the container, gives -1.
int contact_group_ctrl::item_of(const Element& row) const {
  if (!row || row.parent() != container()) return -1;
  return first_shown() + row.index();
}

bool contact_group_ctrl::mouse_hook(const Element& /*list*/, MouseEvent& event) {
  if (!model_ || event.sinking() || (event.cmd != kMouseDown && event.cmd != kMouseDoubleClick)) return false;
  if (!(event.button_state & kMainButton)) return false;
  Element target = event.target;
  // Buttons and menus inside a row keep their own clicks and do not press the row.
  if (!target || target.tag() == "button" || target.tag() == "menu") return false;
  Element row;
  if (engine::css::matches(target, kRowSelector)) {
    row = target;
  } else if (!target.has_attribute("role")) {
    // Climbs to the row only from elements without a role. One with some other role leaves row
    // empty, and the press goes on unhandled.
    row = engine::css::closest(target, kRowSelector);
  }
  if (!row || item_of(row) < 0) return false;
  press_row(row, event.cmd == kMouseDoubleClick);
  return true;
}

void contact_group_ctrl::press_row(const Element& row, bool twice) {
  const int index = item_of(row);
  // The model learns the new current item first, since the view and the card are refreshed from it
  // next.
  model_->set_current(index);
  show_current();
  refresh_card();
  const Contact* contact = contact_at(index);
  if (twice && contact) write_message(*contact);
  // A group row toggles on a single and on a double press alike. toggle_group does its own redraw,
  // hence the early return.
  if (!contact && model_->group_row_at(index)) {
    toggle_group(index);
    return;
  }
  redraw(element_, false);
}

void contact_group_ctrl::toggle_group(int index) {
  model_->toggle_group(index);
  show_current();
  redraw(element_, true);
}

void contact_group_ctrl::key_hook(const Element& /*list*/, KeyEvent& event) {
  // Acts on release: a held Enter repeats its key-down, but comes up once and so opens one
  // conversation.
  if (event.sinking() || event.cmd != kKeyUp || event.key_code != engine::events::kVkEnter) return;
  if (const Contact* contact = contact_at(current())) write_message(*contact);
}

// The arrow keys moved the list's current item.
void contact_group_ctrl::current_changed() {
  if (!model_) return;
  model_->set_current(current());
  // During a search the index still goes to the model, but the card is left as it is.
  if (!model_->searching()) refresh_card();
}

bool contact_group_ctrl::on_menu_item(BehaviorEvent& event) {
  const int id = get_int_setting(event.target, "-id", -1);
  // 1 writes a message, 2 edits and 3 deletes; other ids are left for someone else to handle.
  if (id < 1 || id > 3) return false;
  Element row = engine::css::matches(event.source, "[role=option]")
                    ? event.source
                    : engine::css::closest(event.source, "[role=option]");
  const Contact* found = contact_at(item_of(row));
  if (!found) return true;
  // The actions below can show a box and delete the contact from the model, so they work on a copy
  // and not on the pointer from contact_at.
  const Contact contact = *found;
  if (id == 1) {
    write_message(contact);
  } else if (id == 2) {
    if (auto* view = engine::page::page_of(row))
      view->post_event(row, EV_EDIT_CONTACT, static_cast<std::uintptr_t>(contact.id), row);
  } else {
    delete_contact(contact);
  }
  return true;
}

// Tries the numbers in turn, each step running only while number is still empty. If the status
// names field 9 and the contact has a phone field 9, that one is used; if field 9 is gone, the top
// field is tried and then the first phone field with text. During a search the last-used number is
// not considered.
void contact_group_ctrl::write_message(const Contact& contact) {
  std::u16string number;
  const TeCore::Mdl::contact_status* messages = model_->status_of(contact.id);
  if (!model_->searching() && messages && messages->field_id != 0) {
    // The number used last.
    for (const auto& field : contact.fields)
      if (field.id == messages->field_id && field.hasPrimaryType(TeCore::Zrp::VCARD_TEL))
        number = field.data.value;
  }
  // Else the top field when it is a phone number, else the first phone field:
  // an e-mail address or a company is never written to.
  const TeCore::Mdl::ContactField top = contact.getTopField();
  if (number.empty() && top.hasPrimaryType(TeCore::Zrp::VCARD_TEL)) number = top.data.value;
  for (const auto& field : contact.fields)
    if (number.empty() && field.hasPrimaryType(TeCore::Zrp::VCARD_TEL)) number = field.data.value;
  // A contact without a phone number opens nothing; a double press then only selects its row.
  if (number.empty()) return;
  open_conversation(element_, target_for(number, contact.getDisplayName()));
}

// The card would stay above the conversation window it opens: it goes first.
void contact_group_ctrl::open_conversation(const Element& from, thread_target target) {
  hide_card();
  send_target(from, std::move(target));
}

void contact_group_ctrl::delete_contact(const Contact& contact) {
  if (!confirm_delete(0, contact.display_name)) return;
  // The last use of contact: the steps after it refresh the view without reading the reference
  // again.
  model_->delete_contact(contact.id);
  show_current();
  hide_card();
  show(element_, true);
}

bool contact_group_ctrl::on_link(BehaviorEvent& event) {
  const int link = get_int_setting(event.target, "-linkid", 0);
  if (link == kCardEditLink) {
    // A card without a valid id gives 0; the link is then consumed but no editor is asked for.
    const int id = decimal(card_.attribute("contact-id"));
    if (id > 0)
      if (auto* view = engine::page::page_of(card_))
        view->post_event(card_, EV_EDIT_CONTACT, static_cast<std::uintptr_t>(id), card_);
    return true;
  }
  if (link != kCardNumberLink) return false;
  Element row = engine::css::closest(event.target, ".fields > *");
  // A row without a positive "fid" opens no conversation, yet the click still counts as handled.
  if (!row || decimal(row.attribute("fid")) <= 0) return true;
  Element field = engine::css::select_first(row, ".field");
  Element name = engine::css::select_first(card_, "h2.name");
  // Both texts are read from the card while the arguments are built, before open_conversation
  // hides it.
  open_conversation(row, target_for(TeCore::utf8_to_utf16(field.text()), TeCore::utf8_to_utf16(name.text())));
  return true;
}

}  // namespace TeGui
