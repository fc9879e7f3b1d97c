/*
 * Runs the dialog that saves a number as a new contact or adds it to an existing one.
 * EV_QUICK_ENTRY fills in the number and shows the dialog, and a button then saves through the
 * contact service or cancels. The picked contact's id lives in the "value" attribute of
 * "#f-upd-id", where picker events write it and update_contact reads it. Retyping or clearing the
 * search resets it to 0, so an update cannot go to a contact the user no longer sees as chosen.
 */
#include "compose/contact_quick_entry.h"

#include <string>

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "base/string_table.h"
#include "common/control_text.h"
#include "compose/message_input.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "tecore/util/utf.h"
#include "views/main_page_ids.h"

namespace TeGui {
namespace {

using engine::dom::Element;
namespace ev = engine::events;

Element find(const Element& self, const std::string& selector) {
  return engine::css::select_first(self, selector);
}

void set_picked(const Element& self, int id) {
  Element picked = find(self, "#f-upd-id");
  if (picked.is_valid()) picked.set_attribute("value", std::to_string(id));
}

// A missing element or a value that does not start with a number reads as 0, which means nothing
// is picked.
int picked(const Element& self) {
  Element id = find(self, "#f-upd-id");
  return id.is_valid() ? parse_leading_int(id.attribute("value")).value_or(0) : 0;
}

// The line under the search box that says a contact must be picked first.
void show_pick_hint(const Element& self, bool shown) {
  Element hint = find(self, "#upd-pick-hint");
  if (!hint.is_valid()) return;
  if (shown)
    hint.set_attribute("shown", "");
  else
    hint.remove_attribute("shown");
}

void hide(const Element& self) {
  show_pick_hint(self, false);
  Element(self).remove_attribute("on");
}

}  // namespace

contact_quick_entry::contact_quick_entry(ev::BehaviorRegistry& registry)
    : Behavior("contact-quick-entry", ev::kBehaviorGroup, registry) {}

bool contact_quick_entry::on_event(const Element& self, ev::BehaviorEvent& event) {
  // The picker takes its clear button's click: the entry hears it on the
  // way down, before it ends there.
  if (event.sinking()) {
    if (event.cmd == ev::kButtonClick && get_int_setting(event.target, "-btnid", 0) == kClearSearchButton)
      set_picked(self, 0);
    // Other events are handled on the way up, so a click does not run its action twice.
    return false;
  }
  switch (event.cmd) {
    case ev::kButtonClick: {
      const int id = get_int_setting(event.target, "-btnid", 0);
      if (id == kQuickEntryAddButton) add_contact(self);
      // A failed update returns before the name fields are cleared and leaves the dialog open.
      if (id == kQuickEntryUpdateButton && !update_contact(self)) return false;
      if (id == kQuickEntryCancelButton) hide(self);
      // Cleared after the save, because new_contact reads the names from these fields.
      set_control_text(find(self, "#f-add-first"), u"");
      set_control_text(find(self, "#f-add-last"), u"");
      return false;
    }
    case ev::kEditValueChanged:
      // A retyped search no longer names the contact picked before.
      if (event.target == find(self, "#quick-search-input")) set_picked(self, 0);
      return false;
    case EV_CURRENT_CONTACT:
      // A reason of 0 means the list has no current contact; the pick is reset, and a hint already
      // showing stays.
      set_picked(self, static_cast<int>(event.reason));
      if (event.reason != 0) show_pick_hint(self, false);
      return false;
    case EV_QUICK_ENTRY:
      // Both panels get the number, so either kind of save finds it. Without a reason the dialog
      // opens with the fields as they are.
      if (event.reason) {
        const std::u16string number = *event.reason_as<std::u16string>();
        set_control_text(find(self, "#f-add-number"), number);
        set_control_text(find(self, "#f-upd-number"), number);
      }
      show_pick_hint(self, false);
      Element(self).set_attribute("on", "");
      return false;
    default:
      return false;
  }
}

// `panel` becomes part of the element ids: "add" reads "#f-add-number", "#f-add-ctype" and
// "#f-add-note". Fields are appended, so those the contact already has are kept.
void contact_quick_entry::add_fields(const Element& self, const char* panel, TeCore::Mdl::Contact& contact) {
  const std::string prefix = std::string("#f-") + panel;
  TeCore::Mdl::ContactField number;
  number.data.value = control_text(find(self, prefix + "-number"));
  number.setVCardType(TeCore::Zrp::FIELD_MOBILE);
  Element type = find(self, prefix + "-ctype");
  const std::optional<int> kind =
      type.is_valid()
          ? parse_leading_int(TeCore::utf16_to_utf8(value_text(engine::controls::get_value(type))))
          : std::nullopt;
  // A negative choice means no secondary type, and an unreadable or missing one counts as 0: "-1"
  // adds none, "2" adds type 2, and no selector adds type 0.
  if (!kind || *kind >= 0)
    number.addSecondaryVCardType(static_cast<TeCore::Zrp::VCARD_SECONDARY_TYPE>(kind.value_or(0)));
  // The text shown in the type selector becomes the field's label.
  Element caption = find(self, prefix + "-ctype>caption");
  number.data.text = caption.is_valid() ? TeCore::utf8_to_utf16(caption.text()) : std::u16string();
  contact.fields.push_back(number);

  const std::u16string note = trim_blanks(control_text(find(self, prefix + "-note")));
  // A blank note adds no field.
  if (note.empty()) return;
  TeCore::Mdl::ContactField field;
  field.data.value = note;
  field.data.text = load_string(IDS_NOTE);
  field.setVCardType(TeCore::Zrp::FIELD_NOTE);
  contact.fields.push_back(field);
}

TeCore::Mdl::Contact contact_quick_entry::new_contact(const Element& self) {
  TeCore::Mdl::Contact contact;
  contact.last_name = control_text(find(self, "#f-add-last"));
  contact.first_name = control_text(find(self, "#f-add-first"));
  add_fields(self, "add", contact);
  return contact;
}

void contact_quick_entry::add_contact(const Element& self) {
  TeCore::Mdl::Contact contact = new_contact(self);
  // The insert runs detached: the dialog closes without waiting for its result.
  if (auto service = core().make_contact_service()) service->insertContactAsync(contact).detach();
  hide(self);
}

// Returns true once the update has been started. On false the dialog stays open with its input.
bool contact_quick_entry::update_contact(const Element& self) {
  const int id = picked(self);
  // Nothing picked (or the pick was retyped): there is no contact to update,
  // and the dialog says what to do.
  if (id <= 0) {
    show_pick_hint(self, true);
    return false;
  }
  auto service = core().make_contact_service();
  if (!service) return false;
  // The stored contact is loaded first and the new fields are added to it, so the update carries
  // its existing data too. An id that differs from the one asked for means the load did not
  // deliver that contact.
  TeCore::Mdl::Contact contact;
  service->getContactById(contact, id);
  if (contact.id != id) return false;
  add_fields(self, "upd", contact);
  service->updateContactAsync(contact).detach();
  hide(self);
  return true;
}

}  // namespace TeGui
