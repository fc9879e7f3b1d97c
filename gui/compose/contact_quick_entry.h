#pragma once
// "contact-quick-entry": the small dialog of the main page that keeps a
// number from the message list, as a new contact ("新建") or as a further
// number of a contact picked in the address book ("更新已有"). Event 307
// opens it with the number; saving or cancelling hides it. The write's
// success is the core's contact signal; a failure is told in the page's
// notification bar.

#include "common/request_adapter.h"
#include "engine/events/behavior.h"
#include "tecore/model/contact.h"
#include "tecore/services/contact_service.h"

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
  using writes = request_adapter<contact_quick_entry>;

  void add_contact(const engine::dom::Element& self);
  bool update_contact(const engine::dom::Element& self);
  // Before the write starts: its failure reaches the page of `self`.
  void watch_write(const engine::dom::Element& self, TeCore::Svc::ContactService& service);

  writes writes_{*this};
};

}  // namespace TeGui
