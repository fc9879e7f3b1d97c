#pragma once
// "register-ctrl": the phone-activation step of the service's registration
// page. Once attached it signs in quietly with the page's account and
// password, waits up to 120 s for the phone to come online, then lets the
// user finish: start using the account (the main view shows the main page)
// or sign off again. Retry starts the wait over after a timeout.

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

#include "engine/events/behavior.h"

namespace TeGui {

class RegisterCtrl : public engine::events::ElementHandler {
 public:
  static constexpr unsigned kWaitTimer = 0;
  static constexpr unsigned kWaitMs = 120000;

  RegisterCtrl();

  void attached(const engine::dom::Element& self) override;
  void detached(const engine::dom::Element& self) override;
  bool on_timer(const engine::dom::Element& self, unsigned id) override;
  bool on_event(const engine::dom::Element& self, engine::events::BehaviorEvent& event) override;

  void on_signal(int action, const boost::any& value);

 private:
  engine::dom::Element find(const char* id) const;
  void login();
  void arm_timer(unsigned ms);
  void on_timeout();
  bool on_button(const engine::dom::Element& target);
  void finish();
  void retry();

  engine::dom::Element element_;
  boost::signals2::scoped_connection session_;
};

// "modified-button": a press of the main button acts at once as a click
// (the message list's check marks), before the button is released.
class ModifiedButton : public engine::events::Behavior {
 public:
  explicit ModifiedButton(
      engine::events::BehaviorRegistry& registry = engine::events::BehaviorRegistry::global());
  bool on_mouse(const engine::dom::Element& self, engine::events::MouseEvent& event) override;
};

}  // namespace TeGui
