#pragma once
// "contact-quick-entry": the small dialog of the main page that keeps a
// number from the message list, as a new contact ("新建") or as a further
// number of a contact picked in the address book ("更新已有"). Event 307
// opens it with the number; saving or cancelling hides it.

#include "engine/events/behavior.h"
#include "tecore/model/contact.h"

namespace TeGui {

class contact_quick_entry : public engine::events::Behavior {
 public:
  explicit contact_quick_entry(engine::events::BehaviorRegistry& registry);
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  // The contact a "新建" save stores, read from the dialog.
  static TeCore::Mdl::Contact new_contact(const engine::dom::Element& self);
  // Appends the number field and the note field of one panel ("add" or "upd").
  static void add_fields(const engine::dom::Element& self, const char* panel, TeCore::Mdl::Contact& contact);

 private:
  static void add_contact(const engine::dom::Element& self);
  static bool update_contact(const engine::dom::Element& self);
};

}  // namespace TeGui
