#pragma once
// The state of the signed-in session and the machinery that moves it: session
// identifier and user, sign-in, push-channel and phone bind states, network
// state and the reconnect back-off, and the numbering of protocol frames.
// Changes are announced as session changes through the SignalManager.

#include <atomic>
#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <memory>
#include <string>

#include "tecore/model/status.h"
#include "tecore/model/user.h"
#include "tecore/session/session_hooks.h"
#include "tecore/session/signal_manager.h"
#include "tecore/util/clock.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/session_source.h"

namespace TeCore::Svc {

class session_manager : public Zrp::SessionSource {
 public:
  // Stored values are LOGGED_OUT and LOGGED_IN; the others travel only as
  // payloads of LOGIN_STATE_CHANGED.
  enum LOGIN_STATE { LOGGED_OUT = 0, LOGGING_IN = 1, LOGGED_IN = 2, LOGGING_OUT = 3 };
  enum NETWORK_STATE { NETWORK_ONLINE = 0, NETWORK_OFFLINE = 1 };
  // One enumeration for the push channel's and the phone's bind state.
  enum BIND_STATE {
    BIND_ONLINE = 0,              // push channel started; phone online
    BIND_OFFLINE = 1,             // initial; push channel stopped; phone offline
    BIND_REVOKED = 2,             // phone unbound: leads to logoff, never announced
    BIND_WAITING = 3,             // announced only (phone-state reply 0)
    BIND_CLIENT_NOT_RUNNING = 4,  // announced only (phone-state reply 1)
    BIND_READY = 5,               // counts as online
    BIND_CLIENT_OUTDATED = 6,
    BIND_ACTIVATED = 7,  // announced only, by the phone activation page
  };

  // Connects to `signals` (lifecycle first, then session), installs itself
  // as the frame writer's session source and listens to the transport's
  // online notice. Waits run on `clock`, or on Util::core_clock() when none
  // is given.
  explicit session_manager(SignalManager& signals, Util::Clock* clock = nullptr);
  // Enters the shutting-down state, waits for reconnect waits to end,
  // disconnects and uninstalls itself and its online listener.
  ~session_manager() override;
  session_manager(const session_manager&) = delete;
  session_manager& operator=(const session_manager&) = delete;

  // Connects what lives in other layers. Call before the first sign-in. The
  // bind goes over the transport unless `hooks` brings its own.
  void set_hooks(session_hooks hooks);

  std::string get_session_id() const override;
  void set_session_id(const std::string& session);
  Mdl::User get_current_user() const;
  void set_current_user(const Mdl::User& user);
  std::u16string get_current_data_path() const;
  void set_current_data_path(const std::u16string& path);
  // 1, 2, 3 ... for the life of the object, wrapping at 2^32.
  unsigned next_transaction_id() override;
  void set_ack_trans_id(unsigned trans_id);
  unsigned get_ack_trans_id() const override;

  LOGIN_STATE login_state() const;
  bool is_logged_in() const;
  BIND_STATE bind_state() const;
  BIND_STATE mobile_bind_state() const;
  bool is_mobile_online() const;
  NETWORK_STATE network_state() const;
  bool is_online() const;
  bool is_mobile_active() const;
  void set_mobile_active(bool active);
  bool is_restoring_login_session() const;
  void get_mobile_status(Mdl::mobile_status& status) const;
  bool is_shutting_down() const;

  // Moves on with every sign-out, end of session and shutdown. A sign-in
  // reads it when it starts (a restore when it is decided) and hands it back
  // with its result; a result from an older generation is dropped, so a
  // sign-in still on the wire cannot undo a sign-out.
  unsigned sign_in_generation() const;
  // Nothing has moved the generation on since `generation` was read.
  bool is_current_sign_in(unsigned generation) const;

  // An accepted sign-in: store the session, bind, then contacts, phone state
  // and push channel. A failed bind signs out locally and raises LOGIN_FAILED.
  // Does nothing when `generation` is no longer current or the manager is
  // shutting down; starts nothing after the bind when either changed during
  // it. The overloads without a generation take the current one.
  void handle_login(const std::string& session, const Mdl::User& user);
  void handle_login(const std::string& session, const Mdl::User& user, unsigned generation);
  // A restoring sign-in with the current user.
  void handle_restore_login(std::string session);
  // A sign-in accepted while the restoring flag was set, bound to the user
  // who actually signed in (a manual sign-in may name another account).
  void handle_restore_login(std::string session, const Mdl::User& signed_in);
  void handle_restore_login(std::string session, const Mdl::User& signed_in, unsigned generation);
  // Local sign-out; `clear` also forgets session and user and ends any
  // reconnection. Always raises LOGIN_STATE_CHANGED with LOGGED_OUT.
  void handle_logout(bool clear);
  // Sign-out: stops the push channel, ends any reconnection, cancels the
  // sign-ins in progress, sends the sign-out request on a detached thread.
  void logoff();
  // Nothing new starts from here on (no reconnect, restore or session); a
  // pending reconnect wait ends without signing in. Blocks until every
  // reconnect wait has left, then cancels the sign-ins in progress (their
  // owner joins them after this returns). Idempotent.
  void shutdown();

  void bind_changed(BIND_STATE state);
  void mobile_bind_changed(BIND_STATE state);
  void mobile_status_changed(const Zrp::ZRPPhoneStatus& status);
  // NETWORK_OFFLINE blocks the calling thread for the back-off wait and then
  // tries a restore.
  void net_status_changed(NETWORK_STATE state);
  // The service closed the session on its own. True when it is to be signed
  // in again, with the back-off set for that; false when the sessions it
  // opens keep being closed soon after their sign-in, so that signing in
  // again is futile: the session is then over.
  bool session_closed_by_service();
  // Ends a pending reconnect wait at once, which then tries the restore.
  void cancel_timer();
  // Seconds of the wait armed for the current offline period; 1 before any.
  unsigned get_delay() const;

  // Sends the bind request; true when the service bound the session.
  bool send_bind_request();

 private:
  enum class bind_outcome { bound, upgrade_offered, failed };
  class reconnect_pass;

  bool store_session(const std::string& session, const Mdl::User& user, unsigned generation);
  bool session_still_current(const std::string& session, unsigned generation) const;
  bool holds_other_session(const std::string& session) const;
  void start_session_services(const std::string& session, unsigned generation);
  void handle_signal(int action, boost::any value);
  void start_reconnect_thread();
  void restore_login(const boost::system::error_code& error, unsigned generation);
  void cancel_sign_ins();
  void stop_bind();
  bind_outcome bind();
  void reconnect_wait(unsigned seconds);
  void disarm_reconnect();
  bool has_session() const;
  void raise(ACTION action, boost::any value);

  SignalManager& signals_;
  Util::Clock& clock_;
  session_hooks hooks_;

  mutable boost::mutex session_mutex_;  // the fields below up to the phone status
  std::string session_id_;
  Mdl::User user_;
  NETWORK_STATE network_ = NETWORK_ONLINE;
  unsigned reconnect_delay_ = 2;
  unsigned armed_delay_ = 1;
  bool restoring_ = false;
  std::u16string data_path_;
  Mdl::mobile_status mobile_status_;
  unsigned trans_counter_ = 0;
  unsigned ack_trans_id_ = 0;
  Util::Clock::time_point signed_in_at_{};  // of the session held now
  unsigned closed_soon_ = 0;                // sessions in a row the service closed soon after their sign-in

  mutable boost::mutex login_mutex_;
  LOGIN_STATE login_state_ = LOGGED_OUT;

  mutable boost::mutex bind_mutex_;
  BIND_STATE bind_state_ = BIND_OFFLINE;
  BIND_STATE mobile_bind_state_ = BIND_OFFLINE;

  mutable boost::mutex active_mutex_;
  bool mobile_active_ = false;

  // The reconnect timer: the wait now armed, how many threads are inside the
  // reconnect path, and a count of disarms (the sign-in generation) so a
  // woken wait knows whether it was cancelled (restore now) or disarmed (do
  // nothing). Taken before the session and login locks when held together.
  mutable boost::mutex timer_mutex_;
  boost::condition_variable reconnect_left_;
  std::shared_ptr<Util::WaitCancel> armed_wait_;
  unsigned reconnect_busy_ = 0;
  unsigned disarm_count_ = 0;
  std::atomic<bool> shutting_down_{false};

  boost::signals2::scoped_connection lifecycle_connection_;
  boost::signals2::scoped_connection session_connection_;
};

}  // namespace TeCore::Svc
