#include "tecore/session/session_manager.h"

#include <boost/thread/locks.hpp>
#include <utility>

#include "tecore/session/bind_exchange.h"
#include "tecore/transport/transport_hooks.h"
#include "util/contained.h"

namespace TeCore::Svc {
namespace {

// A constant, not a std::string: the process-wide session manager is built
// while the library loads, possibly before this file's objects would be.
constexpr char kNoSession[] = "000000000000000000000000000000000000";
static_assert(sizeof kNoSession == 37);

}  // namespace

session_manager::session_manager(SignalManager& signals, Util::Clock* clock)
    : signals_(signals), clock_(clock ? *clock : Util::following_core_clock()), session_id_(kNoSession) {
  lifecycle_connection_ = signals_.lifecycle_changed.connect(
      [this](int action, boost::any value) { handle_signal(action, std::move(value)); });
  session_connection_ = signals_.session_changed.connect(
      [this](int action, boost::any value) { handle_signal(action, std::move(value)); });
  hooks_.send_bind = send_bind_over_transport;
  Zrp::set_session_source(this);
  // A connection that succeeds ends an offline period and resets the back-off.
  set_online_listener([this] { net_status_changed(NETWORK_ONLINE); });
}

session_manager::~session_manager() {
  shutdown();
  set_online_listener({});
  lifecycle_connection_.disconnect();
  session_connection_.disconnect();
  if (&Zrp::session_source() == this) Zrp::set_session_source(nullptr);
}

void session_manager::set_hooks(session_hooks hooks) {
  if (!hooks.send_bind) hooks.send_bind = send_bind_over_transport;
  hooks_ = std::move(hooks);
}

std::string session_manager::get_session_id() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return session_id_;
}

void session_manager::set_session_id(const std::string& session) {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  session_id_ = session;
}

Mdl::User session_manager::get_current_user() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return user_;
}

void session_manager::set_current_user(const Mdl::User& user) {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  user_ = user;
}

std::u16string session_manager::get_current_data_path() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return data_path_;
}

void session_manager::set_current_data_path(const std::u16string& path) {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  data_path_ = path;
}

unsigned session_manager::next_transaction_id() {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return ++trans_counter_;
}

void session_manager::set_ack_trans_id(unsigned trans_id) {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  ack_trans_id_ = trans_id;
}

unsigned session_manager::get_ack_trans_id() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return ack_trans_id_;
}

session_manager::LOGIN_STATE session_manager::login_state() const {
  boost::lock_guard<boost::mutex> lock(login_mutex_);
  return login_state_;
}

bool session_manager::is_logged_in() const { return login_state() == LOGGED_IN; }

session_manager::BIND_STATE session_manager::bind_state() const {
  boost::lock_guard<boost::mutex> lock(bind_mutex_);
  return bind_state_;
}

session_manager::BIND_STATE session_manager::mobile_bind_state() const {
  boost::lock_guard<boost::mutex> lock(bind_mutex_);
  return mobile_bind_state_;
}

bool session_manager::is_mobile_online() const {
  const BIND_STATE state = mobile_bind_state();
  return state == BIND_ONLINE || state == BIND_READY;
}

session_manager::NETWORK_STATE session_manager::network_state() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return network_;
}

bool session_manager::is_online() const { return network_state() == NETWORK_ONLINE; }

bool session_manager::is_mobile_active() const {
  boost::lock_guard<boost::mutex> lock(active_mutex_);
  return mobile_active_;
}

void session_manager::set_mobile_active(bool active) {
  boost::lock_guard<boost::mutex> lock(active_mutex_);
  mobile_active_ = active;
}

bool session_manager::is_restoring_login_session() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return restoring_;
}

void session_manager::get_mobile_status(Mdl::mobile_status& status) const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  status = mobile_status_;
}

bool session_manager::is_shutting_down() const { return shutting_down_.load(); }

bool session_manager::has_session() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return !session_id_.empty() && session_id_ != kNoSession;
}

void session_manager::raise(ACTION action, boost::any value) {
  signals_.signal_session_changed(action, std::move(value));
}

unsigned session_manager::sign_in_generation() const {
  boost::lock_guard<boost::mutex> lock(timer_mutex_);
  return disarm_count_;
}

bool session_manager::is_current_sign_in(unsigned generation) const {
  return generation == sign_in_generation();
}

void session_manager::handle_login(const std::string& session, const Mdl::User& user) {
  handle_login(session, user, sign_in_generation());
}

void session_manager::handle_login(const std::string& session, const Mdl::User& user, unsigned generation) {
  // A sign-in that ends after a sign-out or during shutdown starts nothing.
  if (!store_session(session, user, generation)) return;
  const bind_outcome outcome = bind();
  // Signed out, shut down or signed in anew during the bind: whoever did
  // that owns the session now, and nothing may be started for this one.
  if (!session_still_current(session, generation)) return;
  if (outcome == bind_outcome::upgrade_offered) return;  // the GUI takes over with the offer
  if (outcome == bind_outcome::failed) {
    // Without a bind there is no push channel: staying signed in would leave
    // the sign-in page waiting for ever. Sign out and say why.
    handle_logout(true);
    raise(LOGIN_FAILED, SignalManager::LOGIN_FAILED_OTHER);
    return;
  }
  start_session_services(session, generation);
}

// Stored under the timer lock, so that a sign-out either comes before (and
// the sign-in is dropped) or after (and finds it signed in).
bool session_manager::store_session(const std::string& session, const Mdl::User& user, unsigned generation) {
  boost::lock_guard<boost::mutex> timer_lock(timer_mutex_);
  if (shutting_down_ || generation != disarm_count_) return false;
  {
    boost::lock_guard<boost::mutex> lock(session_mutex_);
    session_id_ = session;
    user_ = user;
    signed_in_at_ = clock_.now();
  }
  boost::lock_guard<boost::mutex> lock(login_mutex_);
  login_state_ = LOGGED_IN;
  return true;
}

bool session_manager::session_still_current(const std::string& session, unsigned generation) const {
  boost::lock_guard<boost::mutex> timer_lock(timer_mutex_);
  if (shutting_down_ || generation != disarm_count_) return false;
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return session_id_ == session;
}

void session_manager::start_session_services(const std::string& session, unsigned generation) {
  if (hooks_.refresh_contacts) hooks_.refresh_contacts();
  if (is_mobile_active()) {
    raise(LOGIN_STATE_CHANGED, LOGGED_IN);
    if (hooks_.query_mobile_state) hooks_.query_mobile_state();
  }
  // The phone-state exchange can take a while: a sign-out meanwhile must not
  // be followed by polls without a session.
  if (!session_still_current(session, generation) || !hooks_.start_push) return;
  hooks_.start_push();
  // A sign-out while the channel started found it still offline and stopped
  // nothing: stop it here, unless a newer sign-in has a session of its own
  // (the channel is then that session's).
  if (!session_still_current(session, generation) && !holds_other_session(session) && hooks_.stop_push)
    Util::run_contained(hooks_.stop_push, [] {});
}

bool session_manager::holds_other_session(const std::string& session) const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return !session_id_.empty() && session_id_ != kNoSession && session_id_ != session;
}

void session_manager::handle_restore_login(std::string session) {
  handle_restore_login(std::move(session), get_current_user());
}

void session_manager::handle_restore_login(std::string session, const Mdl::User& signed_in) {
  handle_restore_login(std::move(session), signed_in, sign_in_generation());
}

void session_manager::handle_restore_login(std::string session, const Mdl::User& signed_in,
                                           unsigned generation) {
  handle_login(session, signed_in, generation);
  // A sign-out since then has cleared the flag already, and a later
  // reconnection may have set it again for itself.
  boost::lock_guard<boost::mutex> timer_lock(timer_mutex_);
  if (generation != disarm_count_) return;
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  restoring_ = false;
}

void session_manager::handle_logout(bool clear) {
  if (clear) {
    {
      boost::lock_guard<boost::mutex> lock(session_mutex_);
      session_id_ = kNoSession;
      user_ = Mdl::User();
    }
    disarm_reconnect();  // the session is over: nothing may sign it back in
    if (hooks_.end_session) Util::run_contained(hooks_.end_session, [] {});
  }
  {
    boost::lock_guard<boost::mutex> lock(login_mutex_);
    login_state_ = LOGGED_OUT;
  }
  if (hooks_.invalidate_contacts) hooks_.invalidate_contacts();
  raise(LOGIN_STATE_CHANGED, LOGGED_OUT);
}

void session_manager::logoff() {
  stop_bind();
  mobile_bind_changed(BIND_OFFLINE);
  disarm_reconnect();
  cancel_sign_ins();  // they would drop their result anyway; no need to wait for it
  if (!is_logged_in()) {
    // Offline with a session kept for the restore: no sign-out request will
    // be sent (and so none will clear it), so forget it here.
    {
      boost::lock_guard<boost::mutex> lock(session_mutex_);
      session_id_ = kNoSession;
      user_ = Mdl::User();
    }
    if (hooks_.end_session) Util::run_contained(hooks_.end_session, [] {});
  }
  if (hooks_.start_logout) hooks_.start_logout();
}

void session_manager::stop_bind() {
  if (bind_state() == BIND_OFFLINE || !hooks_.stop_push) return;
  try {
    hooks_.stop_push();
  } catch (...) {
    // Stopping is best effort; the channel is going away either way.
  }
}

void session_manager::cancel_sign_ins() {
  if (hooks_.cancel_login) Util::run_contained(hooks_.cancel_login, [] {});
}

bool session_manager::send_bind_request() { return bind() == bind_outcome::bound; }

session_manager::bind_outcome session_manager::bind() {
  if (!hooks_.send_bind) return bind_outcome::failed;
  std::optional<Zrp::ZRPBindResponse> reply;
  try {
    reply = hooks_.send_bind(next_transaction_id());
  } catch (...) {
    return bind_outcome::failed;  // the exchange reports failures as nullopt; be safe anyway
  }
  if (!reply) return bind_outcome::failed;
  if (reply->code != Zrp::ZRPBindResponse::kUpgradeOffered) return bind_outcome::bound;
  raise(UPGRADE_AVAILABLE, Zrp::ZRPUpradeInfo(reply->upgrade));
  return bind_outcome::upgrade_offered;
}

void session_manager::bind_changed(BIND_STATE state) {
  bool changed = false;
  {
    boost::lock_guard<boost::mutex> lock(bind_mutex_);
    changed = bind_state_ != state;
    bind_state_ = state;
  }
  if (changed) raise(BIND_CHANGED, state);
}

void session_manager::mobile_bind_changed(BIND_STATE state) {
  bool changed = false;
  {
    boost::lock_guard<boost::mutex> lock(bind_mutex_);
    changed = mobile_bind_state_ != state;
    mobile_bind_state_ = state;
  }
  if (!changed) return;
  if (state == BIND_REVOKED) {
    logoff();
    return;
  }
  raise(MOBILE_BIND_CHANGED, state);
}

void session_manager::mobile_status_changed(const Zrp::ZRPPhoneStatus& status) {
  Mdl::mobile_status copy;
  {
    boost::lock_guard<boost::mutex> lock(session_mutex_);
    mobile_status_.battery = status.battery;
    mobile_status_.signal = status.signal;
    copy = mobile_status_;
  }
  raise(MOBILE_STATUS, copy);
}

}  // namespace TeCore::Svc
