#include "contacts/contact_edit_ctrl.h"

#include <boost/bind/bind.hpp>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "contacts/contact_editor_io.h"
#include "contacts/contact_form.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "views/contacts_manager_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Mdl::Contact;

namespace {

Element below(const Element& scope, const char* selector) {
  return engine::css::select_first(scope, selector);
}

// The element of a click that carries the button id: the button itself, or
// the source of a click posted to its form (Enter on the default button).
Element clicked_button(const BehaviorEvent& event) {
  if (event.target && !get_int_setting(event.target, "-btnid", 0) && event.source) return event.source;
  return event.target;
}

}  // namespace

contact_edit_ctrl::contact_edit_ctrl(BehaviorRegistry& registry)
    : Behavior("contact-edit-control", kBehaviorGroup | kTimerGroup, registry) {}

contact_edit_ctrl::~contact_edit_ctrl() = default;

void contact_edit_ctrl::attached(const Element& self) {
  body_ = self;
  Element root = self.root();
  list_ = below(root, "#contact-list");
  form_ = below(root, "#contact-form");
  reminder_text_ = below(self, ".select-reminder");
  action_bar_ = below(self, ".action-bar");
  busy_mask_ = below(root, "#busy-mask");
  reminder_ = below(root, "#reminder-popup");
  token_ = monitor_table::instance().watch(self);
  requests_.bind(token_);
  current_id_ = -1;
  modified_ = false;
  pending_.reset();
  if (core().signals) {
    auto slot = [this](int action, boost::any value) { on_signal(action, value); };
    ack_connection_ = core().signals->ack.connect(slot);
    session_connection_ = core().signals->session_changed.connect(slot);
    contact_connection_ = core().signals->contact_changed.connect(slot);
  }
  hide_reminder();
  show_form(false);
}

void contact_edit_ctrl::detached(const Element& /*self*/) {
  ack_connection_.disconnect();
  session_connection_.disconnect();
  contact_connection_.disconnect();
  current_id_ = -1;
  modified_ = false;
  pending_.reset();
  requests_.forget();
  body_ = list_ = form_ = reminder_text_ = action_bar_ = busy_mask_ = reminder_ = Element();
  token_ = {};
}

bool contact_edit_ctrl::on_event(const Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      return on_button(clicked_button(event));
    case kEditValueChanged:
      if (form_ && engine::css::closest(event.target, "#contact-form") == form_) mark_modified();
      return false;
    case kSelectSelectionChanged:
      if (engine::css::matches(event.target, ".field-select")) mark_modified();
      return false;
    case kHyperlinkClick:
      if (get_int_setting(event.target, "-linkid", 0) != kUndoDeleteLink) return false;
      undo();
      return true;
    case EV_EDIT_CONTACT:
      post_to_list(EV_SELECT_CONTACT, static_cast<int>(static_cast<std::intptr_t>(event.reason)));
      return true;
    case EV_NEW_CONTACT:
      if (ask_to_save()) new_contact();
      return true;
    case EV_CURRENT_CONTACT:
      show_contact(static_cast<int>(static_cast<std::intptr_t>(event.reason)));
      return true;
    default:
      return false;
  }
}

bool contact_edit_ctrl::on_button(const Element& button) {
  switch (get_int_setting(button, "-btnid", 0)) {
    case kSaveContactButton:
      save();
      return true;
    case kCancelEditButton:
      cancel();
      return true;
    case kNewContactButton:
      if (ask_to_save()) new_contact();
      return true;
    case kDeleteContactButton:
      delete_contact();
      return true;
    case kAddFieldRowButton:
      add_row(button);
      return true;
    case kRemoveFieldRowButton:
      remove_row(button);
      return true;
    default:
      return false;
  }
}

void contact_edit_ctrl::show_contact(int id) {
  // The list announcing the contact being edited (its row given back after
  // a refused save, or reloaded) leaves the edits alone.
  if (id == current_id_ && modified_) return;
  if (!ask_to_save()) return;
  if (id < 1) return;
  const Contact contact = read_contact(id);
  // Not in the core's copy yet (the book still on its way): the form waits
  // unshown until the contact is announced again, since a save from an empty
  // form would write an empty contact over the stored one.
  if (contact.id != id) {
    // The form's own contact (the report of its write ahead of the copy)
    // stays as the form shows it.
    if (id == current_id_) return;
    current_id_ = -1;
    clear_modified();
    show_form(false);
    return;
  }
  show_form(true);
  contact_form::fill(form_, contact);
  current_id_ = id;
  clear_modified();
}

void contact_edit_ctrl::new_contact() {
  current_id_ = 0;
  // The form is no row's: the list lets go of the one it showed.
  post_to_list(EV_SELECT_CONTACT, 0);
  show_form(true);
  contact_form::fill(form_, Contact());
  mark_modified();
  if (Element last = below(form_, "#f-lastname"))
    if (auto* view = engine::page::page_of(last)) view->set_focus(last);
}

void contact_edit_ctrl::cancel() {
  if (current_id_ > 0) {
    const Contact stored = read_contact(current_id_);
    if (stored.id == current_id_) {
      contact_form::fill(form_, stored);
    } else {  // gone from the core's copy (signed out): no form to go back to
      current_id_ = -1;
      show_form(false);
    }
  } else if (current_id_ == 0) {
    current_id_ = -1;
    show_form(false);
  }
  clear_modified();
}

void contact_edit_ctrl::add_row(const Element& button) {
  Element group = engine::css::closest(button, ".tbl-field");
  if (!group) return;
  contact_form::add_row(group);
  mark_modified();
}

void contact_edit_ctrl::remove_row(const Element& button) {
  Element row = engine::css::closest(button, ".field-row");
  if (!row || !engine::css::matches(row.parent(), ".tbl-field")) return;
  contact_form::remove_row(row);
  mark_modified();
}

void contact_edit_ctrl::mark_modified() {
  if (modified_ || current_id_ < 0) return;
  modified_ = true;
  if (action_bar_) action_bar_.set_attribute("on", "1");
}

void contact_edit_ctrl::clear_modified() {
  modified_ = false;
  if (action_bar_) action_bar_.set_attribute("on", "");
}

void contact_edit_ctrl::show_form(bool shown) {
  if (shown) {
    reminder_text_.set_attribute("collapsed", "");
    form_.remove_attribute("collapsed");
  } else {
    reminder_text_.remove_attribute("collapsed");
    form_.set_attribute("collapsed", "");
  }
}

void contact_edit_ctrl::set_busy(bool busy) {
  if (!busy_mask_) return;
  if (busy)
    busy_mask_.set_attribute("on", "true");
  else
    busy_mask_.remove_attribute("on");
}

void contact_edit_ctrl::hide_reminder() {
  if (reminder_) reminder_.set_state(engine::dom::kStateDisabled);
}

void contact_edit_ctrl::post_to_list(unsigned code, int id) {
  auto* view = engine::page::page_of(list_);
  if (view) view->post_event(list_, code, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(id)), body_);
}

}  // namespace TeGui
