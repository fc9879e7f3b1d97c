/*
 * Drives the sign-in page from filling its boxes to the end of a sign-in. Once the page is ready
 * it offers the recent accounts and the saved sign-in; a click or Enter then leads to login(),
 * which starts the shared sign_in_slot and the login service. Progress comes back as session
 * signals, which switch between the main, progress and error blocks. The slot's running state ties
 * the two halves together: it blocks a second start and tells whether a successful sign-in still
 * has to be finished.
 */
#include "signin/login_ctrl.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/element_settings.h"
#include "common/control_text.h"
#include "common/markup_text.h"
#include "common/network_cause_text.h"
#include "common/secret_notice_text.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/events/key_codes.h"
#include "engine/page/page_view.h"
#include "signin/sign_in_slot.h"
#include "signin/signin_page.h"
#include "tecore/settings/globals.h"
#include "tecore/transport/last_failure.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "views/sign_in_ids.h"

namespace TeGui {

using engine::dom::Element;
using namespace engine::events;
using TeCore::Svc::session_manager;
using TeCore::Svc::SignalManager;

namespace {

// set_state takes the bits to set and the bits to clear, so one of the two is zero on each call.
// The copy is needed because the element comes in as const.
void set_checked(const Element& box, bool checked) {
  if (!box.is_valid()) return;
  const unsigned mark = engine::dom::kStateChecked;
  Element(box).set_state(checked ? mark : 0u, checked ? 0u : mark);
}

// A network failure whose cause the user can act on says which it was.
std::u16string_view failure_key(int reason) {
  if (reason == SignalManager::LOGIN_BAD_CREDENTIALS) return u"bad-user-pass";
  if (reason == SignalManager::LOGIN_NETWORK_ERROR) {
    // The cause is read from the transport's latest failure, so this has to run while the failed
    // sign-in is still the latest one. Without a known cause the general text is used.
    const std::u16string_view cause = network_cause_key(TeCore::last_failure_cause());
    if (!cause.empty()) return cause;
  }
  return u"unknown-network-error";
}

bool is_checked(const Element& box) { return box.is_valid() && box.has_state(engine::dom::kStateChecked); }

void set_text_value(const Element& control, std::string_view text) {
  if (control.is_valid()) engine::controls::set_value(control, std::string(text));
}

// Enter signs in from the account box and the password box only.
bool is_line_editor(const Element& target) {
  if (!target.is_valid()) return false;
  // The key's target may lie inside the editable select, so its ancestors are searched too. An
  // input without a type counts as a text box; check boxes and buttons do not.
  if (engine::css::closest(target, "select[editable]").is_valid()) return true;
  std::string tag = target.tag();
  std::string type = target.attribute("type");
  return tag == "input" && (type.empty() || type == "text" || type == "password");
}

struct saved_login {
  TeCore::Mdl::User user;
  bool enable = false;
  // Both account and password are needed; enable plays no part, as a password can be remembered
  // without automatic sign-in.
  bool usable() const { return !user.account.empty() && !user.password.empty(); }
};

saved_login read_saved_login() {
  saved_login saved;
  core().settings->get_auto_login(saved.user, saved.enable);
  return saved;
}

}  // namespace

LoginCtrl::LoginCtrl() : ElementHandler(kKeyGroup | kTimerGroup | kBehaviorGroup) {}

void LoginCtrl::attached(const Element& self) {
  element_ = self;
  session_ = core().signals->session_changed.connect(
      [this](int action, const boost::any& value) { on_signal(action, value); });
  // Posted, so the page is complete when the boxes are filled.
  if (auto* page = engine::page::page_of(self)) page->post_event(self, EV_PAGE_READY);
}

void LoginCtrl::detached(const Element& self) {
  // The slot's lambda holds this, so no signal may reach it once the page lets go of the
  // controller.
  session_.disconnect();
  ElementHandler::detached(self);
}

Element LoginCtrl::find(const char* id) const {
  return engine::css::select_first(element_, std::string("#") + id);
}

bool LoginCtrl::on_key(const Element& /*self*/, KeyEvent& event) {
  if (event.sinking() || event.cmd != kKeyDown || event.key_code != engine::events::kVkEnter) return false;
  if (!is_line_editor(event.target)) return false;
  login();
  return true;
}

bool LoginCtrl::on_event(const Element& /*self*/, BehaviorEvent& event) {
  if (event.sinking()) return false;
  switch (event.cmd) {
    case kButtonClick:
      return on_button_click(event.target);
    case kSelectSelectionChanged:
      if (!engine::css::matches(event.target, "#text-phone")) return false;
      on_account_changed(event.target);
      return true;
    case EV_PAGE_READY:
      // The order matters: the saved account overwrites the most recent one put in the box, and
      // the focus is chosen from what the boxes hold in the end.
      fill_recent_users();
      fill_saved_login();
      focus_first_empty();
      return true;
    default:
      return false;
  }
}

void LoginCtrl::fill_recent_users() {
  Element popup = engine::css::select_first(element_, "#text-phone popup");
  if (!popup.is_valid()) return;
  Element box = popup.parent();
  // The markup of one option comes from the template attribute of the popup's parent, and the
  // escaped name is given for both of its arguments.
  std::string pattern = box.attribute("template");
  std::vector<std::u16string> names = core().history->get_recent_users();
  std::string options;
  for (const std::u16string& name : names) {
    // Account names are typed by users: escaped before they become markup.
    std::string escaped = TeCore::utf16_to_utf8(escape_markup(name));
    options += TeCore::format(pattern, {escaped, escaped});
  }
  // Also guards names.front() below, which needs at least one name.
  if (options.empty()) {
    popup.set_text("");
    return;
  }
  popup.set_inner_html(options);
  // The box takes a plain value, so the name goes in unescaped here, unlike in the options.
  set_text_value(box, TeCore::utf16_to_utf8(names.front()));
}

void LoginCtrl::fill_saved_login() {
  saved_login saved = read_saved_login();
  // Comes before the early return: a password that could not be read can leave the saved sign-in
  // unusable, and the user should still hear why.
  tell_secret_notices();
  if (!saved.usable()) return;
  check_remembered(saved.enable);
  set_text_value(find("text-phone"), TeCore::utf16_to_utf8(saved.user.account));
  // The box gets a placeholder, not the password itself; login() swaps it for the saved one.
  set_text_value(find("text-password"), kRememberedPassword);
}

// The keyboard starts where typing is needed: the account box, or the
// password box when the account is filled in already.
void LoginCtrl::focus_first_empty() {
  auto* page = engine::page::page_of(element_);
  Element account = find("text-phone");
  if (!page || !account.is_valid()) return;
  Element password = find("text-password");
  bool account_known = !engine::controls::value_text(account).empty();
  page->set_focus(account_known && password.is_valid() ? password : account);
}

// Said once: why a remembered password was not read (it was lost for good,
// or the keyring or the key file keeps it for now), which is also why no
// automatic sign-in started.
void LoginCtrl::tell_secret_notices() {
  TeCore::setting& settings = *core().settings;
  // The sign-in notice has precedence; the proxy notice is taken only when the first gives no
  // text, so one call shows at most one.
  std::u16string text = secret_notice_text(settings.take_secret_notice(TeCore::setting::secret::sign_in),
                                           u"saved-password-lost");
  if (text.empty())
    text = secret_notice_text(settings.take_secret_notice(TeCore::setting::secret::proxy_password),
                              u"proxy-password-lost");
  if (!text.empty()) show_failure_text(element_, text);
}

// A password that cannot be remembered says why, when the key file is the cause.
void LoginCtrl::tell_not_remembered() {
  const std::u16string why = secret_notice_text(core().settings->why_not_remembered(), {});
  if (why.empty())
    show_failure(element_, u"remember-password-failed");
  else
    show_failure_text(element_, why);
}

bool LoginCtrl::wants_remembering() const {
  return is_checked(find("auto-login")) || is_checked(find("remember-password"));
}

// Ticks one box only: automatic sign-in when enabled, otherwise just remembering.
// wants_remembering() accepts either.
void LoginCtrl::check_remembered(bool enable) {
  set_checked(find(enable ? "auto-login" : "remember-password"), true);
}

// Starts from unticked boxes and restores them only for the saved account. If "100" is saved,
// choosing "200" leaves both boxes unticked and the password empty, so the placeholder never stays
// beside another account.
void LoginCtrl::on_account_changed(const Element& target) {
  set_checked(find("auto-login"), false);
  set_checked(find("remember-password"), false);
  saved_login saved = read_saved_login();
  if (saved.usable() && control_text(target) == saved.user.account) {
    set_text_value(find("text-password"), kRememberedPassword);
    check_remembered(saved.enable);
    return;
  }
  set_text_value(find("text-password"), "");
}

bool LoginCtrl::on_button_click(const Element& target) {
  switch (get_int_setting(target, "-btnid", 0)) {
    case kLoginButton:
      login();
      return true;
    case kCancelSignInButton:
      cancel();
      return true;
    default:
      return false;
  }
}

void LoginCtrl::login() {
  sign_in_slot& slot = sign_in_slot::instance();
  // A second Enter or click before the progress view shows starts nothing.
  if (slot.running()) return;
  saved_login saved = read_saved_login();
  TeCore::Mdl::User user;
  user.account = control_text(find("text-phone"));
  user.password = control_text(find("text-password"));
  // Nothing has been started yet, so the page just moves the focus to the missing password and
  // waits.
  if (user.password.empty()) {
    if (auto* page = engine::page::page_of(element_)) page->set_focus(find("text-password"));
    return;
  }
  // The placeholder stands for the saved password only while the account is still the saved one;
  // otherwise the text is sent as typed.
  if (user.password == TeCore::utf8_to_utf16(kRememberedPassword) && user.account == saved.user.account &&
      saved.usable())
    user.password = saved.user.password;
  // Asked before signing in: once the sign-in succeeds this page goes away.
  if (wants_remembering() && !core().settings->can_remember_secrets()) {
    tell_not_remembered();
    return;
  }
  auto service = core().make_login_service();
  // The slot is started before the service, so that signals of this sign-in find it running and
  // with this page as its origin.
  slot.start(service, sign_in_origin::page, element_);
  service->loginAsync(user, false);
}

void LoginCtrl::cancel() {
  switch (core().sessions->login_state()) {
    // Handled like LOGGING_IN, because the slot is already running before the core reports that
    // state.
    case session_manager::LOGGED_OUT:
    case session_manager::LOGGING_IN:
      sign_in_slot::instance().cancel();
      break;
    case session_manager::LOGGED_IN:
      core().sessions->logoff();
      break;
    default:
      break;
  }
}

void LoginCtrl::on_signal(int action, const boost::any& value) {
  // Goes first, as it may call signed_in() itself; that finishes the slot, and the test below then
  // does not end the sign-in twice.
  on_session_signal(action, value);
  // The core announces LOGGED_IN only for an active phone: whatever signal
  // comes first in the new session ends this page's sign-in.
  if (sign_in_slot::instance().running() && core().sessions->login_state() == session_manager::LOGGED_IN)
    signed_in();
}

void LoginCtrl::on_session_signal(int action, const boost::any& value) {
  switch (action) {
    case TeCore::Svc::LOGIN_FAILED:
      // The pointer form of any_cast gives null unless the value holds exactly this type, so a
      // signal with another payload, even a plain int, is ignored.
      if (auto* reason = boost::any_cast<SignalManager::LOGIN_FAILURE_REASON>(&value))
        on_login_failed(*reason);
      return;
    case TeCore::Svc::LOGIN_STATE_CHANGED:
      if (auto* state = boost::any_cast<session_manager::LOGIN_STATE>(&value)) on_login_state(*state);
      return;
    case TeCore::Svc::MOBILE_BIND_CHANGED:
      if (auto* state = boost::any_cast<session_manager::BIND_STATE>(&value)) on_bind_changed(*state);
      return;
    default:
      return;
  }
}

void LoginCtrl::on_login_failed(int reason) {
  // Frees the slot, so that login() accepts another try from the main block shown again.
  sign_in_slot::instance().finish();
  show_block(find("progress"), false);
  show_block(find("main"), true);
  put_block_text(element_, "error", failure_key(reason));
  show_block(find("error"), true);
}

void LoginCtrl::on_login_state(int state) {
  switch (state) {
    case session_manager::LOGGED_OUT:
      // The error block is left alone here, so a failure text already shown survives the change to
      // LOGGED_OUT. The next LOGGING_IN hides it.
      sign_in_slot::instance().finish();
      show_block(find("progress"), false);
      show_block(find("main"), true);
      return;
    case session_manager::LOGGING_IN:
      show_block(find("main"), false);
      show_block(find("error"), false);
      put_block_text(element_, "progress", u"logging-in");
      show_block(find("progress"), true);
      return;
    case session_manager::LOGGED_IN:
      if (sign_in_slot::instance().running()) signed_in();
      show_phone_progress();
      return;
    default:
      return;
  }
}

// Once per sign-in, before the main view may replace the page.
void LoginCtrl::signed_in() {
  sign_in_slot& slot = sign_in_slot::instance();
  // Only a sign-in of this page applies its check boxes: a quiet one of the
  // activation page or the automatic one must not change them.
  if (slot.origin() == sign_in_origin::page) store_password();
  // Comes after the origin has been read and the boxes applied, since both belong to the sign-in
  // being finished.
  slot.finish();
  show_phone_progress();
}

// With the phone both active and online neither text applies, and the progress block keeps what it
// shows.
void LoginCtrl::show_phone_progress() {
  if (!core().sessions->is_mobile_active())
    put_block_text(element_, "progress", u"activating-phone");
  else if (!core().sessions->is_mobile_online())
    put_block_text(element_, "progress", u"connecting-phone");
}

void LoginCtrl::on_bind_changed(int state) {
  // Only these two states are taken from the signal as they are; for the others the session's
  // current state is asked. BIND_WAITING matches neither text below and changes nothing.
  if (state != session_manager::BIND_WAITING && state != session_manager::BIND_CLIENT_NOT_RUNNING)
    state = core().sessions->mobile_bind_state();
  if (state == session_manager::BIND_CLIENT_NOT_RUNNING)
    put_block_text(element_, "progress", u"start-mobile-client");
  else if (state == session_manager::BIND_CLIENT_OUTDATED)
    put_block_text(element_, "progress", u"update-mobile-client");
}

void LoginCtrl::store_password() {
  // Taken from the session, not from the boxes, where the password may be just the placeholder.
  TeCore::Mdl::User user = core().sessions->get_current_user();
  if (!wants_remembering()) {
    // With both boxes unticked, a successful sign-in also removes what was remembered before.
    core().settings->delete_auto_login();
    return;
  }
  // With only "remember-password" ticked the flag is false: the password is stored but automatic
  // sign-in stays off. A failure to store is only told; the sign-in goes on.
  if (!core().settings->set_auto_login(user, is_checked(find("auto-login")))) tell_not_remembered();
}

}  // namespace TeGui
