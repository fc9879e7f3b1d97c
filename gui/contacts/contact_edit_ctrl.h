#pragma once
// "contact-edit-control": the form of the contacts manager (page 1002). It
// shows the contact the list beside it makes current, lets the user change,
// add and remove its fields, and saves, creates and deletes contacts through
// the core, with an undo link after each save or delete. One object serves
// the one page; the contacts manager is a single window.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <memory>
#include <optional>
#include <string>

#include "base/element_monitor.h"
#include "common/request_adapter.h"
#include "engine/events/behavior.h"
#include "tecore/model/contact.h"
#include "tecore/services/contact_service.h"

namespace TeGui {

class contact_edit_ctrl : public engine::events::Behavior {
 public:
  // Button ids of the page.
  // An insert or update the core has not answered within this time ends the
  // busy mask and shows the error.
  static constexpr unsigned kWriteTimeoutMs = 30000;

  explicit contact_edit_ctrl(engine::events::BehaviorRegistry& registry);
  ~contact_edit_ctrl() override;

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;

  // What the form shows: above 0 a stored contact, 0 a new one, -1 none.
  int current_id() const { return current_id_; }
  bool modified() const { return modified_; }

 private:
  // A write the core has not answered yet.
  struct pending_write {
    unsigned generation = 0;
    bool insert = false;
    int id = 0;           // the updated contact
    std::u16string name;  // the shown name of an update
    std::u16string last;  // the names an insert sent
    std::u16string first;
  };

  bool on_button(const engine::dom::Element& button);
  void show_contact(int id);
  bool ask_to_save();
  void new_contact();
  bool save();
  void insert(TeCore::Mdl::Contact contact);
  void cancel();
  void delete_contact();
  void undo();
  void add_row(const engine::dom::Element& button);
  void remove_row(const engine::dom::Element& button);

  void on_signal(int action, const boost::any& value);
  void contact_added(const TeCore::Mdl::Contact& contact);
  void contact_updated(const TeCore::Mdl::Contact& contact);
  // Starts a write: the pending record, the failure callback and the timer.
  void start_write(pending_write write, TeCore::Svc::ContactService& service);
  void end_write();
  void write_failed(unsigned generation, const std::u16string& text);

  void mark_modified();
  void clear_modified();
  void show_form(bool shown);
  void set_busy(bool busy);
  // "<name> 已保存." / "<name> 已删除." with the undo link, or a bare text.
  void show_reminder(const std::u16string& name, const char16_t* what);
  void show_reminder_text(const std::u16string& text);
  void hide_reminder();
  void no_network();
  void post_to_list(unsigned code, int id);

  engine::dom::Element body_;
  engine::dom::Element list_;
  engine::dom::Element form_;
  engine::dom::Element reminder_text_;
  engine::dom::Element action_bar_;
  engine::dom::Element busy_mask_;
  engine::dom::Element reminder_;
  monitor_token token_;
  int current_id_ = -1;
  bool modified_ = false;
  TeCore::Mdl::Contact undo_;
  std::optional<pending_write> pending_;
  unsigned generation_ = 0;
  boost::signals2::scoped_connection ack_connection_;
  boost::signals2::scoped_connection session_connection_;
  boost::signals2::scoped_connection contact_connection_;
  using write_requests = request_adapter<contact_edit_ctrl>;
  write_requests requests_{*this};
};

}  // namespace TeGui
