#pragma once
// "login-ctrl": the sign-in page's controller, one per load of page 1000.
// It fills the account box with the recent accounts and the remembered
// sign-in, starts the sign-in (Enter or the button), cancels it, follows the
// session signals with its three views (form, progress, failure), and after
// a sign-in it started itself stores or forgets the remembered password.
// Switching pages and the page's links belong to the main view.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/events/behavior.h"

namespace TeGui {

class LoginCtrl : public engine::events::ElementHandler {
 public:
  LoginCtrl();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_key(const engine::dom::Element& self, engine::events::KeyEvent& event) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  // Session signals, on the GUI thread.
  void on_signal(int action, const boost::any& value);

 private:
  engine::dom::Element find(const char* id) const;
  void fill_recent_users();
  void fill_saved_login();
  void focus_first_empty();
  void on_account_changed(const engine::dom::Element& target);
  bool on_button_click(const engine::dom::Element& target);
  void login();
  void cancel();
  void on_session_signal(int action, const boost::any& value);
  void signed_in();
  void show_phone_progress();
  void on_login_failed(int reason);
  void on_login_state(int state);
  void on_bind_changed(int state);
  void store_password();
  void tell_secret_notices();
  void tell_not_remembered();
  bool wants_remembering() const;
  void check_remembered(bool enable);

  engine::dom::Element element_;
  boost::signals2::scoped_connection session_;
};

}  // namespace TeGui
