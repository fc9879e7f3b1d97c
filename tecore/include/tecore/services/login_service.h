#pragma once
// The account-level requests: sign-in over TLS, sign-out, the phone-state
// query, and the profile and sign-in SMS requests. The sign-in reports only
// through session signals and the session manager, and through on_cancelled
// when cancel() stops it before its reply was accepted.

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/thread.hpp>
#include <string>

#include "tecore/model/user.h"
#include "tecore/services/async_service.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"

namespace TeCore::Svc {

// Must be owned by a boost::shared_ptr before an ...Async call.
class LoginService : public AsyncService, public boost::enable_shared_from_this<LoginService> {
 public:
  LoginService(session_manager& sessions, SignalManager& signals);
  virtual ~LoginService() = default;

  // Signs in with the user's account and password (typed, or the remembered
  // digest): up to 3 attempts over TLS with a 1-second wait after each
  // failure, then the session manager takes over on this thread. Unless
  // quiet, LOGIN_STATE_CHANGED with LOGGING_IN comes first. Every failure
  // ends in one LOGIN_FAILED; a cancel before the reply was accepted signs
  // out locally and calls on_cancelled instead.
  virtual void login(Mdl::User& user, bool quiet);
  // login() tagged with a sign-in generation of the session manager read
  // earlier (login() reads it when it starts): when a sign-out or shutdown
  // has moved it on by the time the reply is in, the result is dropped and
  // nothing is raised.
  void login_in_generation(Mdl::User& user, bool quiet, unsigned generation);
  // login() on a new thread with a copy of the user, kept in `worker`.
  virtual void loginAsync(Mdl::User& user, bool quiet);
  // Sends the sign-out request when signed in, then signs out locally
  // whatever the reply: a lost reply must not leave the client half signed in.
  virtual void logout();
  virtual boost::thread logoutAsync();
  // Sends the profile request; the reply and failures are ignored.
  virtual void set_profile(std::u16string first, std::u16string second);
  virtual boost::thread set_profile_async(std::u16string first, std::u16string second);
  // Asks for the phone's state: status 0 raises MOBILE_BIND_CHANGED with
  // BIND_WAITING, 1 with BIND_CLIENT_NOT_RUNNING; anything else raises nothing.
  virtual void get_mobile_state();
  virtual boost::thread get_mobile_state_async();
  // Asks the service to send the sign-in SMS; the reply and failures are ignored.
  virtual void send_login_sms();
  virtual boost::thread send_login_sms_async();

  // Asks the query page for the signed-in user and fills its id, account and
  // name. on_success gets a Mdl::User with all three: take it out by
  // reference (boost::any_cast<const Mdl::User&>), since a copy-constructed
  // User keeps only account and password. on_failure gets a std::u16string:
  // "invalid data" for an unreadable reply, "网络错误" for a network failure.
  void get_user(Mdl::User& user);
  // get_user() on a new thread, which fills its own copy of the user.
  boost::thread get_user_async(Mdl::User& user);

 protected:
  void raise(ACTION action, boost::any value);

  session_manager& sessions_;
  SignalManager& signals_;

 private:
  void run_login(Mdl::User& user, bool quiet, unsigned generation);
  void sign_in_failed(SignalManager::LOGIN_FAILURE_REASON reason, unsigned generation);
  void sign_in_cancelled(unsigned generation);
  void sign_in_broke(unsigned generation);
  void read_user_page(Mdl::User& user);
  void fail(const std::u16string& text);
};

}  // namespace TeCore::Svc
