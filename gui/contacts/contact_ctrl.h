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
// One object serves the one list; "contact-search-ctrl" derives from it.

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "lists/virtual_list.h"
#include "tecore/model/contact.h"

namespace TeCore::Svc {
class ContactService;
}

namespace TeGui {

class contact_ctrl : public virtual_list {
 public:
  contact_ctrl();
  ~contact_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  bool searching() const { return searching_; }
  int pending_id() const { return pending_id_; }
  // Set once the list took its first data.
  bool has_data() const { return has_data_; }
  // What the list shows: the search results while searching, else every contact.
  const std::vector<TeCore::Mdl::Contact>& items() const { return searching_ ? results_ : contacts_; }
  // The current item; null when there is none.
  const TeCore::Mdl::Contact* current_contact() const;

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  unsigned item_count() const override { return static_cast<unsigned>(items().size()); }
  void attach_hook(const engine::dom::Element& list) override;
  void detach_hook(const engine::dom::Element& list) override;
  bool mouse_hook(const engine::dom::Element& list, engine::events::MouseEvent& event) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;
  void current_changed() override;

  // Fetches the items anew; 304 follows once they are in place.
  virtual void reload();
  // Shows the matches of `text` (258).
  virtual void search(const std::u16string& text);

  // Posts 287 with the current contact's id and keeps its row in sight.
  void announce();
  // Draws the rows again, marking the list empty or not once it has data.
  void refresh();
  void post_data_ready();
  std::u16string shown_name(const TeCore::Mdl::Contact& contact) const;

  engine::dom::Element element_;
  std::vector<TeCore::Mdl::Contact> contacts_;
  std::vector<TeCore::Mdl::Contact> results_;
  bool searching_ = false;
  std::u16string search_text_;  // the manager's search box, while searching

 private:
  void start();
  void on_signal(int action, const boost::any& value);
  void take_contacts(std::vector<TeCore::Mdl::Contact> contacts);
  void select_by_id(int id);
  void remove_by_id(int id);
  bool press_row(const engine::dom::Element& target);

  int pending_id_ = 0;
  bool has_data_ = false;
  boost::shared_ptr<TeCore::Svc::ContactService> service_;
  boost::signals2::scoped_connection connection_;
  request_adapter<contact_ctrl> requests_{*this};
};

}  // namespace TeGui
