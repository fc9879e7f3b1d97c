#pragma once
// "message-ctrl": the messages panel of the main page. It shows one page of
// conversations, of a mailbox (inbox, sent, trash) or of search results in
// the windowed list, pages through MessageService, follows the message and
// synchronisation signals by reloading, and carries the row selection and
// the actions on the checked rows (message_actions.cpp).
//
// Each load supersedes the one before: a slow reply of an earlier folder
// never shows its rows in the folder chosen since.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "lists/virtual_list.h"
#include "messages/message_items.h"
#include "messages/message_selection.h"
#include "tecore/model/page.h"
#include "tecore/services/message_service.h"

namespace TeGui {

class message_ctrl : public virtual_list {
 public:
  message_ctrl();
  ~message_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  int folder() const { return folder_; }
  bool searching() const { return searching_; }
  const message_items& items() const { return items_; }
  const message_selection& selection() const { return selection_; }

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  unsigned item_count() const override { return static_cast<unsigned>(items_.count()); }
  void attach_hook(const engine::dom::Element& list) override;
  void detach_hook(const engine::dom::Element& list) override;
  bool mouse_hook(const engine::dom::Element& list, engine::events::MouseEvent& event) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;

 private:
  using service_ptr = boost::shared_ptr<TeCore::Svc::MessageService>;
  using requests = request_adapter<message_ctrl>;

  // Loading (message_ctrl.cpp).
  void init();
  void load_page(int page);
  void search();
  void clear_search();
  void reload();
  void change_folder(int folder);
  void go_to_page(int link_id);
  void on_signal(int action, const boost::any& value);
  bool on_click(const engine::dom::Element& list, engine::events::BehaviorEvent& event);
  bool on_link(engine::events::BehaviorEvent& event);
  void show_buttons_for_folder();
  void apply_threads(TeCore::Svc::page_thread page);
  // A page of conversations named without the address book, which was being
  // fetched: the list loads again once the book is in.
  void reload_when_contacts_ready();
  void apply_messages(TeCore::Svc::page_message page);
  void apply_results(std::vector<TeCore::Mdl::Message> results);
  void finish_load(const engine::dom::Element& list);
  void notify(unsigned code, std::uintptr_t reason = 0);

  // A service for a load that supersedes the one before; its failure is
  // reported while it is the newest.
  service_ptr make_load_service(requests::reply_reader success);
  // A service for an action, whose outcome (`failure` may be empty) is
  // never superseded.
  service_ptr make_action_service(requests::work success, requests::work failure);

  // Selection and actions (message_actions.cpp).
  void press_check(const engine::dom::Element& target, unsigned keys);
  void select_all(bool all);
  void update_buttons();
  void save_selection();
  void reapply_selection();
  struct checked_rows {
    std::vector<int> ids;
    int messages = 0;
    int rows = 0;
  };
  checked_rows collect_checked() const;
  void open_item(int index);
  int row_index(const engine::dom::Element& inside) const;
  void add_sender(const engine::dom::Element& link);
  void delete_checked();
  void delete_one(int index);
  void delete_ids(std::vector<int> ids);
  void restore_from_trash();
  void empty_trash();
  void mark_spam(bool spam);
  void forward(const engine::dom::Element& button);
  bool on_menu_item(engine::events::BehaviorEvent& event);
  void on_deleted();
  bool ask(const std::u16string& text, const std::u16string& caption) const;
  void notify_nothing_checked();

  engine::dom::Element element_;
  engine::dom::Element nav_;
  engine::dom::Element search_box_;
  engine::dom::Element notifier_;
  engine::dom::Element quick_entry_;
  int folder_ = TeCore::Svc::VIEW_THREADS;
  bool searching_ = false;
  std::u16string search_text_;
  message_items items_;
  message_selection selection_;
  bool waiting_for_contacts_ = false;
  // The load that followed the book's arrival: a page of it that still lacks
  // names (the book could not be had) waits for no other.
  unsigned names_reload_ = 0;
  boost::signals2::scoped_connection thread_connection_;
  boost::signals2::scoped_connection message_connection_;
  boost::signals2::scoped_connection contact_connection_;
  requests requests_{*this};
};

}  // namespace TeGui
