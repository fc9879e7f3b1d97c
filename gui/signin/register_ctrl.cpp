/*
 * Signs in with the account and password found on the page, waits for the phone to come online and
 * lets the user finish or sign off. attached() subscribes to the session signals and posts
 * EV_PAGE_READY to its own element; that event runs login(), which arms the wait timer. From there
 * either on_signal() sees the phone online and opens the finish step, or on_timer() leads to
 * on_timeout(), whose retry button goes back to login(). ModifiedButton at the end takes no part
 * in this flow.
 */
#include "signin/register_ctrl.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/page/page_view.h"
#include "signin/sign_in_slot.h"
#include "signin/signin_page.h"
#include "tecore/util/utf.h"
#include "views/sign_in_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Svc::session_manager;

namespace {

void set_animation(const Element& progress, bool on) {
  if (progress.is_valid()) Element(progress).set_attribute("animation", on ? "on" : "off");
}

}  // namespace

RegisterCtrl::RegisterCtrl() : ElementHandler(kKeyGroup | kTimerGroup | kBehaviorGroup) {}

void RegisterCtrl::attached(const Element& self) {
  element_ = self;
  session_ = core().signals->session_changed.connect(
      [this](int action, const boost::any& value) { on_signal(action, value); });
  // Posted, so that the account and password boxes exist when they are read.
  if (auto* page = engine::page::page_of(self)) page->post_event(self, EV_PAGE_READY);
}

void RegisterCtrl::detached(const Element& self) {
  session_.disconnect();
  ElementHandler::detached(self);
}

Element RegisterCtrl::find(const char* id) const {
  return engine::css::select_first(element_.root(), std::string("#") + id);
}

void RegisterCtrl::login() {
  TeCore::Mdl::User user;
  Element phone = find("phone");
  Element pass = find("pass");
  if (phone.is_valid()) user.account = TeCore::utf8_to_utf16(engine::controls::value_text(phone));
  if (pass.is_valid()) user.password = TeCore::utf8_to_utf16(engine::controls::value_text(pass));
  auto service = core().make_login_service();
  // This page's sign-in replaces whatever sign-in was under way.
  sign_in_slot& slot = sign_in_slot::instance();
  // The order matters: start() refuses while a sign-in is running, so the old one is interrupted
  // first and the slot is then emptied, whether or not the cancel has reported back. The new
  // service enters the slot before loginAsync(), so that a cancel made through the slot can reach
  // it.
  slot.cancel();
  slot.finish();
  slot.start(service, sign_in_origin::activation, element_);
  service->loginAsync(user, true);
  arm_timer(kWaitMs);
}

void RegisterCtrl::arm_timer(unsigned ms) {
  if (auto* page = engine::page::page_of(element_)) page->set_timer(element_, kWaitTimer, ms);
}

void RegisterCtrl::on_signal(int action, const boost::any& value) {
  if (action != TeCore::Svc::MOBILE_BIND_CHANGED) return;
  auto* state = boost::any_cast<session_manager::BIND_STATE>(&value);
  // A value of another type gives a null pointer and is ignored, as are the other bind states; the
  // wait then simply goes on.
  if (!state || (*state != session_manager::BIND_ONLINE && *state != session_manager::BIND_READY)) return;
  // The phone is online: the wait is over, or it would sign the account off later.
  arm_timer(0);
  show_block(find("mobile-activated"), true);
  show_block(find("mobile-activating"), false);
  show_block(find("mobile-timeout"), false);
  Element finish = find("finish");
  if (finish.is_valid()) finish.set_state(0, engine::dom::kStateDisabled);
  show_block(find("login"), true);
  set_animation(find("progress"), false);
}

bool RegisterCtrl::on_timer(const Element& /*self*/, unsigned id) {
  if (id != kWaitTimer) return false;
  on_timeout();
  return true;
}

// The timer is stopped first, so that it does not fire again while the timeout block is up;
// retry() arms it anew through login().
void RegisterCtrl::on_timeout() {
  arm_timer(0);
  core().sessions->logoff();
  show_block(find("mobile-timeout"), true);
  show_block(find("retry"), true);
  show_block(find("mobile-activating"), false);
  set_animation(find("progress"), false);
}

bool RegisterCtrl::on_event(const Element& self, BehaviorEvent& event) {
  if (event.sinking()) return false;
  // Compared with self, so that the same event aimed at another element does not start a sign-in
  // here.
  if (event.cmd == EV_PAGE_READY && event.target == self) {
    login();
    return true;
  }
  if (event.cmd != kButtonClick) return false;
  return on_button(event.target);
}

bool RegisterCtrl::on_button(const Element& target) {
  switch (get_int_setting(target, "-btnid", 0)) {
    case kFinishRegistrationButton: {
      // Stopped before the choice below, because a wait still running would sign the account off
      // through on_timeout() after the user has finished.
      arm_timer(0);
      Element box = find("login");
      if (box.is_valid() && box.has_state(engine::dom::kStateChecked)) {
        finish();
        return true;
      }
      // With the box missing or unchecked the account is signed off, and false reports the click
      // as not handled here.
      core().sessions->logoff();
      return false;
    }
    case kRetryActivationButton:
      retry();
      return false;
    default:
      return false;
  }
}

void RegisterCtrl::finish() {
  core().sessions->set_mobile_active(true);
  core().signals->signal_session_changed(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_ACTIVATED);
}

void RegisterCtrl::retry() {
  login();
  show_block(find("mobile-timeout"), false);
  show_block(find("retry"), false);
  show_block(find("mobile-activating"), true);
  set_animation(find("progress"), true);
}

ModifiedButton::ModifiedButton(BehaviorRegistry& registry)
    : Behavior("modified-button", kMouseGroup | kBehaviorGroup, registry) {}

bool ModifiedButton::on_mouse(const Element& /*self*/, MouseEvent& event) {
  // The bubbling pass only (no sinking flag), the main button only.
  if (event.sinking() || event.cmd != kMouseDown || event.button_state != kMainButton) return false;
  auto* page = engine::page::page_of(event.target);
  if (!page) return false;
  page->post_event(event.target, kButtonClick, event.alt_state, event.target);
  return true;
}

}  // namespace TeGui
