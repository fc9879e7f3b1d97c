#pragma once
// "contact-group-ctrl": the contacts panel of the main page. It lists the
// address book by group (group rows expand and collapse; the expanded ids
// live in the account's history), by message count or by the newest
// message, or the results of the search box; it shows a card for the
// current contact, opens a conversation with it, asks the main view to edit
// it and deletes it after asking. One object serves the one panel.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "common/thread_target.h"
#include "lists/virtual_list.h"
#include "tecore/model/contact.h"
#include "tecore/model/status.h"
#include "tecore/services/contact_book.h"

namespace TeGui {

class contact_group_ctrl : public virtual_list {
 public:
  enum mode : int { MODE_GROUP = 1, MODE_FREQUENCY = 2, MODE_RECENCY = 3 };

  struct group_row {
    int group_id = 0;
    int member = -1;  // -1: the group's own row
    bool expanded = false;
  };

  contact_group_ctrl();
  ~contact_group_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;


  int filter_mode() const { return mode_; }
  bool searching() const { return searching_; }
  const std::set<unsigned>& expanded_groups() const { return expanded_; }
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
  using status_map = std::map<int, TeCore::Mdl::contact_status>;
  using book_ptr = std::shared_ptr<const TeCore::Svc::contact_book>;
  using contact_refs = std::vector<const TeCore::Mdl::Contact*>;

  // Loading and searching (contact_group_ctrl.cpp).
  void start();
  void reload();
  void leave_search();
  void search();
  void on_signal(int action, const boost::any& value);
  void apply_book(book_ptr book, status_map status);
  void data_ready();

  // Rows (contact_group_rows.cpp).
  void build_group_rows();
  void sort_contacts();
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
  int mode_ = MODE_GROUP;
  // The core's shared book, which the members and contacts below point into.
  book_ptr book_;
  std::map<int, contact_refs> members_;  // mode 1: each group's, pinyin order
  std::vector<group_row> group_rows_;
  contact_refs contacts_;  // modes 2 and 3
  status_map status_;
  std::set<unsigned> expanded_;
  bool searching_ = false;
  std::u16string search_text_;
  std::vector<TeCore::Mdl::Contact> results_;
  boost::signals2::scoped_connection contact_connection_;
  boost::signals2::scoped_connection group_connection_;
  request_adapter<contact_group_ctrl> requests_{*this};
};

}  // namespace TeGui
