#pragma once
// "contact-group-ctrl": the contacts panel of the main page. Its rows, mode,
// search and expanded groups are its `contact_group_model`'s; the behavior
// renders them, shows a card for the current contact, opens a conversation
// with it, asks the main view to edit it and deletes it after asking. Each
// panel element has a behavior of its own.

#include <memory>

#include "common/thread_target.h"
#include "contacts/contact_group_model.h"
#include "contacts/contact_group_source.h"
#include "lists/virtual_list.h"
#include "tecore/model/contact.h"

namespace TeGui {

class contact_group_ctrl : public virtual_list {
 public:
  contact_group_ctrl();
  ~contact_group_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  // The contact of item `index`; null for a group's own row or no item.
  const TeCore::Mdl::Contact* contact_at(int index) const;

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  unsigned item_count() const override;
  void attach_hook(const engine::dom::Element& list) override;
  void detach_hook(const engine::dom::Element& list) override;
  bool mouse_hook(const engine::dom::Element& list, engine::events::MouseEvent& event) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;
  void key_hook(const engine::dom::Element& list, engine::events::KeyEvent& event) override;
  void current_changed() override;

 private:
  // The model's news (contact_group_ctrl.cpp).
  contact_group_model::listener model_listener();
  void show_current();
  void data_ready();
  void results_ready();
  void clear_search_box();

  // Rendering (contact_group_rows.cpp).
  void render_contact(engine::dom::Element row, const TeCore::Mdl::Contact& contact) const;

  // Actions (contact_group_actions.cpp).
  bool on_button(engine::events::BehaviorEvent& event);
  bool on_menu_item(engine::events::BehaviorEvent& event);
  bool on_link(engine::events::BehaviorEvent& event);
  void press_row(const engine::dom::Element& row, bool twice);
  void toggle_group(int index);
  void write_message(const TeCore::Mdl::Contact& contact);
  void open_conversation(const engine::dom::Element& from, thread_target target);
  void delete_contact(const TeCore::Mdl::Contact& contact);
  void refresh_card();
  void hide_card();
  int item_of(const engine::dom::Element& row) const;

  engine::dom::Element element_;
  engine::dom::Element list_;
  engine::dom::Element card_;
  engine::dom::Element search_box_;
  int card_width_ = 0;
  // The model goes before its source.
  std::unique_ptr<contact_group_source> source_;
  std::unique_ptr<contact_group_model> model_;
};

}  // namespace TeGui
