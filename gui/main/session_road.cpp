#include "main/session_road.h"

#include "base/app_events.h"
#include "base/core_links.h"
#include "base/heap_limits.h"
#include "base/messages_table.h"
#include "base/string_table.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/page/page_view.h"
#include "main/frame_page.h"
#include "main/update_download.h"
#include "main/window_openers.h"
#include "signin/sign_in_slot.h"
#include "signin/signin_page.h"
#include "tecore/model/number_key.h"
#include "tecore/session/actions.h"
#include "tecore/settings/globals.h"
#include "tecore/util/format.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/reply_records.h"
#include "views/page_ids.h"

namespace TeGui {

using TeCore::Svc::session_manager;

namespace {

constexpr unsigned kPhoneWaitMs = 30000;
constexpr unsigned kClientStartMs = 60000;
constexpr int kSpamNotice = 0x20;

template <typename T>
const T* payload(const boost::any& value) {
  return boost::any_cast<T>(&value);
}

}  // namespace

session_road::session_road(engine::host::WindowHost& windows, engine::loop::WindowId frame,
                           const main_view_seams& seams, frame_page& page, window_openers& openers,
                           update_download& update)
    : windows_(windows), frame_(frame), seams_(seams), page_(page), openers_(openers), update_(update) {}

void session_road::connect() {
  auto slot = [this](int action, const boost::any& value) { on_signal(action, value); };
  message_signals_ = core().signals->message_changed.connect(slot);
  session_signals_ = core().signals->session_changed.connect(slot);
  contact_signals_ = core().signals->contact_changed.connect(slot);
}

void session_road::disconnect() {
  message_signals_.disconnect();
  session_signals_.disconnect();
  contact_signals_.disconnect();
}

void session_road::start_automatic_sign_in() {
  TeCore::Mdl::User user;
  bool enable = false;
  core().settings->get_auto_login(user, enable);
  if (!enable || user.account.empty() || user.password.empty()) return;
  auto service = core().make_login_service();
  // Kept in the slot, so that the page's cancel reaches it; held for the
  // program, not for a page.
  if (!sign_in_slot::instance().start(service, sign_in_origin::automatic, engine::dom::Element())) return;
  service->loginAsync(user, false);
}

void session_road::on_signal(int action, const boost::any& value) {
  on_core_signal(action, value);
  // A phone that is not active yet brings no LOGIN_STATE_CHANGED with
  // LOGGED_IN: the first signal of the new session stands for it.
  if (!session_ready_ && page_.loaded(PAGE_SIGN_IN) &&
      core().sessions->login_state() == session_manager::LOGGED_IN)
    signed_in();
}

void session_road::on_core_signal(int action, const boost::any& value) {
  switch (action) {
    case TeCore::Svc::CONTACT_SYNC_STATUS:
      if (auto* report = payload<TeCore::Zrp::ZRPContactSyncStatus>(value); report && page_.main_page_shown())
        on_sync(contacts_sync_, report->synced, report->remaining);
      return;
    case TeCore::Svc::CONTACTS_RESET:
    case TeCore::Svc::CONTACTS_MERGED:
      if (page_.main_page_shown()) notify(EV_NOTIFY, NOTIFY_SYNCING_CONTACTS);
      return;
    case TeCore::Svc::MESSAGE_NEW:
      if (auto* message = payload<TeCore::Mdl::Message>(value);
          message && message->direction == TeCore::Mdl::Message::DIRECTION_INCOMING)
        on_new_message(*message);
      return;
    case TeCore::Svc::MESSAGE_SYNC_STATUS:
      if (auto* report = payload<TeCore::Zrp::ZRPMsgSyncStatus>(value); report && page_.main_page_shown())
        on_sync(messages_, report->synced, report->remaining);
      return;
    case TeCore::Svc::LOGIN_STATE_CHANGED:
      on_login_state();
      return;
    case TeCore::Svc::LOGIN_FAILED:
      stop_phone_wait();
      on_sign_in_failed(value);
      return;
    case TeCore::Svc::MOBILE_BIND_CHANGED:
      on_bind_changed(value);
      return;
    case TeCore::Svc::SESSION_ABORTED:
      on_session_aborted();
      return;
    case TeCore::Svc::SESSION_CLOSED:
      on_session_closed();
      return;
    case TeCore::Svc::UPGRADE_AVAILABLE:
      if (auto* offer = payload<TeCore::Zrp::ZRPUpradeInfo>(value)) update_.on_offer(*offer);
      return;
    default:
      return;
  }
}

void session_road::on_login_state() {
  session_manager& sessions = *core().sessions;
  session_manager::LOGIN_STATE state = sessions.login_state();
  if (state == session_manager::LOGGED_IN && page_.loaded(PAGE_SIGN_IN)) {
    if (!session_ready_)
      signed_in();
    else if (sessions.is_mobile_active() && sessions.is_mobile_online())
      request_main_page();
    return;
  }
  if (state != session_manager::LOGGED_OUT) return;
  // Signed out: a wait for the phone must not sign off a later sign-in.
  session_ready_ = false;
  stop_phone_wait();
  // While the core restores the session (the network was down, or the
  // service closed the session) the main page stays: another request may
  // find the network up again before the restore has signed in.
  if (sessions.network_state() == session_manager::NETWORK_ONLINE && !sessions.is_restoring_login_session() &&
      !page_.loaded(PAGE_SIGN_IN))
    signed_out();
}

void session_road::signed_in() {
  session_manager& sessions = *core().sessions;
  TeCore::Mdl::User user = sessions.get_current_user();
  if (seams_.init_user_data) seams_.init_user_data(user);
  std::u16string title = TeCore::format(load_string(IDS_TITLE_WITH_ACCOUNT), {user.account});
  windows_.set_title(frame_, TeCore::utf16_to_utf8(title));
  core().history->load_user_history(user.account);
  core().history->set_recent_user(user.account);
  session_ready_ = true;
  stop_phone_wait();  // each sign-in waits afresh
  if (sessions.is_mobile_active() && sessions.is_mobile_online()) request_main_page();
}

void session_road::signed_out() {
  windows_.set_title(frame_, TeCore::utf16_to_utf8(load_string(IDS_MAIN_TITLE)));
  page_.load(PAGE_SIGN_IN);
  notifier_ = {};
  openers_.close_contacts_manager();
  page_.reset_compact_mode();
  release_free_heap();  // the main page and the account's address book are gone
  update_.cancel();
  openers_.close_thread_windows();
}

void session_road::on_bind_changed(const boost::any& value) {
  session_manager& sessions = *core().sessions;
  int state = sessions.mobile_bind_state();
  if (auto* announced = payload<session_manager::BIND_STATE>(value)) {
    if (*announced == session_manager::BIND_WAITING ||
        *announced == session_manager::BIND_CLIENT_NOT_RUNNING ||
        *announced == session_manager::BIND_ACTIVATED)
      state = *announced;
  }
  if (!page_.loaded(PAGE_SIGN_IN)) return;
  switch (state) {
    case session_manager::BIND_ONLINE:
      // The phone answered while one of the waits ran.
      if (wait_timer_ != 0) request_main_page();
      return;
    case session_manager::BIND_WAITING:
    case session_manager::BIND_CLIENT_NOT_RUNNING: {
      stop_phone_wait();
      bool waiting = state == session_manager::BIND_WAITING;
      wait_timer_ = waiting ? kPhoneWaitTimer : kClientStartTimer;
      page_.page().set_timer(page_.root(), wait_timer_, waiting ? kPhoneWaitMs : kClientStartMs);
      return;
    }
    case session_manager::BIND_READY:
      if (sessions.is_mobile_active()) request_main_page();
      return;
    case session_manager::BIND_ACTIVATED:
      request_main_page();
      return;
    default:
      return;
  }
}

// The switch waits for the end of the signal's delivery: the sign-in page's
// controller hears the same signal after the view and must still find its
// page (it stores the remembered password then).
void session_road::request_main_page() {
  std::weak_ptr<int> alive = alive_;
  windows_.message_loop().post_task([this, alive] {
    if (!alive.lock()) return;
    if (page_.loaded(PAGE_SIGN_IN) && core().sessions->login_state() == session_manager::LOGGED_IN)
      show_main_page();
  });
}

void session_road::show_main_page() {
  stop_phone_wait();
  sign_in_slot::instance().finish();
  page_.load(PAGE_MAIN);
  notifier_ = engine::css::select_first(page_.root(), "#notifier");
  messages_.reset();
  contacts_sync_.reset();
}

void session_road::stop_phone_wait() {
  if (page_.root().is_valid()) {
    page_.page().set_timer(page_.root(), kPhoneWaitTimer, 0);
    page_.page().set_timer(page_.root(), kClientStartTimer, 0);
  }
  wait_timer_ = 0;
}

bool session_road::on_timer(unsigned id) {
  if (id != kPhoneWaitTimer && id != kClientStartTimer) return false;
  on_phone_wait_timeout();
  return true;
}

void session_road::on_phone_wait_timeout() {
  stop_phone_wait();
  core().sessions->logoff();
  show_failure(page_.root(), u"mobile-client-ping-error");
}

// A sign-in that fails while the main page shows is the core signing in
// again after a lost connection or a session the service closed. A network
// failure is tried again later; a refusal ends the session: back to the
// sign-in page, which says why.
void session_road::on_sign_in_failed(const boost::any& value) {
  const auto* reason = payload<TeCore::Svc::SignalManager::LOGIN_FAILURE_REASON>(value);
  if (!reason || *reason == TeCore::Svc::SignalManager::LOGIN_NETWORK_ERROR || page_.loaded(PAGE_SIGN_IN))
    return;
  core().sessions->handle_logout(true);
  signed_out();
  show_failure(page_.root(), u"session-ended");
}

// The core gave up signing in again: the service closed every session it
// opened soon after. The session is over; the sign-in page says so.
void session_road::on_session_closed() {
  stop_phone_wait();
  core().sessions->handle_logout(true);
  if (!page_.loaded(PAGE_SIGN_IN)) signed_out();
  show_failure(page_.root(), u"session-ended");
}

void session_road::on_session_aborted() {
  core().sessions->handle_logout(true);
  engine::controls::MessageBoxRequest request;
  request.owner = frame_;
  request.text = TeCore::utf16_to_utf8(lookup_message(u"session-aborted"));
  request.caption = TeCore::utf16_to_utf8(lookup_message(u"session-aborted-caption"));
  request.icon = engine::controls::MessageIcon::warning;
  engine::controls::message_box(windows_.message_loop(), request);
}

void session_road::on_sync(sync_progress& progress, int synced, int remaining) {
  sync_progress::step step = progress.report(synced, remaining);
  switch (step.what) {
    case sync_progress::step::hide:
      notify(EV_NOTIFY_HIDE);
      return;
    case sync_progress::step::start_line:
      notify(EV_NOTIFY, NOTIFY_SYNCING_CONTACTS);
      return;
    case sync_progress::step::show_text:
      notify(EV_NOTIFY_TEXT, reinterpret_cast<std::uintptr_t>(&step.text), false);
      return;
    case sync_progress::step::none:
      return;
  }
}

void session_road::notify(unsigned code, std::uintptr_t reason, bool post) {
  if (!notifier_.is_valid()) return;
  if (post)
    page_.page().post_event(notifier_, code, reason);
  else
    page_.page().send_event(notifier_, code, reason);
}

void session_road::on_new_message(const TeCore::Mdl::Message& message) {
  thread_target target;
  target.key = TeCore::Mdl::number_key(message.number);
  target.number = message.number;  // the reply goes to the whole number
  target.name = seams_.contact_name ? seams_.contact_name(target.key) : std::u16string();
  target.flag = true;
  if (thread_windows::entry* open = openers_.conversations().find(target);
      open && open->window && open->window->exists())
    return;
  if (message.notice_value & kSpamNotice) {
    openers_.toast().show_message(message);
    return;
  }
  openers_.open_thread_window(target, engine::host::ShowState::minimized);
}

}  // namespace TeGui
