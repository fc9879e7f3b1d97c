#pragma once
// "message-ctrl": the messages panel of the main page. It shows the rows of
// its model (message_list_model: a page of conversations, of a mailbox or of
// search results) in the windowed list, draws the paging bar and the
// buttons, forwards clicks, search and the core's signals to the model, and
// carries out the actions on the checked rows (message_actions.cpp).

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/request_adapter.h"
#include "lists/virtual_list.h"
#include "messages/core_message_source.h"
#include "messages/message_list_model.h"
#include "tecore/services/message_service.h"

namespace TeGui {

class message_ctrl : public virtual_list, private message_list_model::listener {
 public:
  message_ctrl();
  ~message_ctrl() override;

  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  // The list's state, from its element's binding to its release.
  const message_list_model& model() const { return *model_; }

 protected:
  void render_item(const engine::dom::Element& list, engine::dom::Element row, int index, int count) override;
  unsigned item_count() const override;
  void attach_hook(const engine::dom::Element& list) override;
  void detach_hook(const engine::dom::Element& list) override;
  bool mouse_hook(const engine::dom::Element& list, engine::events::MouseEvent& event) override;
  bool event_hook(const engine::dom::Element& list, engine::events::BehaviorEvent& event) override;

 private:
  using service_ptr = boost::shared_ptr<TeCore::Svc::MessageService>;
  using requests = request_adapter<message_ctrl>;

  // What the model tells (message_ctrl.cpp).
  void loading() override;
  void rows_changed() override;
  void load_failed() override;
  void spam_received() override;
  void other_message(int notice) override;
  void names_changed() override;
  void search_cleared() override;

  // Binding and rendering (message_ctrl.cpp).
  void init();
  bool on_click(const engine::dom::Element& list, engine::events::BehaviorEvent& event);
  bool on_link(engine::events::BehaviorEvent& event);
  void show_buttons_for_folder();
  void notify(unsigned code, std::uintptr_t reason = 0);

  // A service for an action, whose outcome (`failure` may be empty) is
  // never superseded.
  service_ptr make_action_service(requests::work success, requests::work failure);

  // Checks and actions (message_actions.cpp).
  void press_check(const engine::dom::Element& target, unsigned keys);
  void select_all(bool all);
  void update_buttons();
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
  // Made when the element binds: the source answers only while it exists.
  std::unique_ptr<core_message_source> source_;
  std::unique_ptr<message_list_model> model_;
  boost::signals2::scoped_connection thread_connection_;
  boost::signals2::scoped_connection message_connection_;
  boost::signals2::scoped_connection contact_connection_;
  requests requests_{*this};
};

}  // namespace TeGui
