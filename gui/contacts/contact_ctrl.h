#pragma once
// "contact-ctrl": the contact list of the contacts manager (page 1002,
// "#contact-list"). It lists the whole address book in pinyin order, or the
// matches of the search box (event 258), and tells the editor which contact
// is current (event 287, posted to the list). The editor makes a contact
// current by id (264; one that comes before the first load is kept until
// then), reads the current contact (289) and takes it out of the list after
// a delete (290). A contact the core reports added or changed is made
// current again after the reload the report causes.
//
// The rows, the current contact and the loads are the list's
// `contact_list_model`; the behavior binds it to the element and draws it.
// Each list element has a handler of its own; "contact-search-ctrl" derives
// from it.

#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <vector>

#include "contacts/contact_list_model.h"
#include "lists/virtual_list.h"
#include "tecore/model/contact.h"

namespace TeGui {

class core_contact_list_source;

class contact_ctrl : public virtual_list, protected contact_list_model::listener {
 public:
  contact_ctrl();
  ~contact_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  // The list's state, while it is bound to its element.
  const contact_list_model& model() const { return *model_; }
  // What the list shows: the search results while searching, else every contact.
  const std::vector<TeCore::Mdl::Contact>& items() const { return model_->rows(); }
  // The current item; null when there is none.
  const TeCore::Mdl::Contact* current_contact() const { return model_->current_contact(); }

 protected:
  explicit contact_ctrl(contact_list_model::kind shown);

  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  unsigned item_count() const override { return model_ ? static_cast<unsigned>(items().size()) : 0; }
  void attach_hook(const engine::dom::Element& list) override;
  void detach_hook(const engine::dom::Element& list) override;
  bool mouse_hook(const engine::dom::Element& list, engine::events::MouseEvent& event) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;
  void current_changed() override;

  // contact_list_model::listener
  void rows_ready() override;
  void searched(std::size_t rows) override;
  void current_moved() override;

  contact_list_model& mutable_model() { return *model_; }
  // Posts 287 with the current contact's id and keeps its row in sight.
  void announce();
  // Draws the rows again, marking the list empty or not once it has data.
  void refresh();
  std::u16string shown_name(const TeCore::Mdl::Contact& contact) const;

  engine::dom::Element element_;

 private:
  void start();
  bool press_row(const engine::dom::Element& target);

  const contact_list_model::kind kind_;
  std::unique_ptr<core_contact_list_source> source_;
  std::unique_ptr<contact_list_model> model_;
  boost::signals2::scoped_connection connection_;
};

}  // namespace TeGui
