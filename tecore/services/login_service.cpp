#include "tecore/services/login_service.h"

#include <chrono>
#include <memory>
#include <string>

#include "services/json_readers.h"
#include "services/login_exchange.h"
#include "services/query_page.h"
#include "services/service_texts.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/last_failure.h"
#include "tecore/transport/network_exception.h"
#include "tecore/util/clock.h"
#include "tecore/zrp/commands.h"
#include "tecore/zrp/replies.h"
#include "tecore/zrp/session_requests.h"
#include "util/contained.h"

namespace TeCore::Svc {
namespace {

constexpr int kAttempts = 3;
constexpr int kCodeAccepted = 0;
constexpr int kCodeAcceptedPhoneInactive = 6;
constexpr int kCodeBadCredentials = 2;

// A certificate that did not verify will not verify on the next attempt.
bool worth_retrying(const network_exception& failure) {
  switch (failure.cause()) {
    case NET_CAUSE_CERT_UNTRUSTED:
    case NET_CAUSE_CERT_WRONG_HOST:
    case NET_CAUSE_CERT_EXPIRED:
      return false;
    default:
      return true;
  }
}

// The sign-in reply, or empty after three network failures (or one that a
// retry cannot mend). Each failure is followed by a 1-second wait; the waits
// and the checks before them are where a cancel takes effect.
std::optional<boost::shared_ptr<Zrp::ZRPMsg>> sign_in_exchange(boost::asio::ssl::context& tls,
                                                               const Zrp::ZRPLoginRequest& request) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      return exchange_tls(tls, request);
    } catch (const network_exception& failure) {
      boost::this_thread::interruption_point();
      if (!worth_retrying(failure)) break;
      Util::core_clock().wait_for(std::chrono::seconds(1));
    }
  }
  return std::nullopt;
}

}  // namespace

LoginService::LoginService(session_manager& sessions, SignalManager& signals)
    : sessions_(sessions), signals_(signals) {}

void LoginService::raise(ACTION action, boost::any value) {
  signals_.signal_session_changed(action, std::move(value));
}

void LoginService::login(Mdl::User& user, bool quiet) {
  login_in_generation(user, quiet, sessions_.sign_in_generation());
}

void LoginService::login_in_generation(Mdl::User& user, bool quiet, unsigned generation) {
  bool interrupted = false;
  Util::run_contained(
      [&] {
        try {
          run_login(user, quiet, generation);
        } catch (const boost::thread_interrupted&) {
          interrupted = true;
        }
      },
      [&] { sign_in_broke(generation); });
  if (interrupted) Util::run_contained([&] { sign_in_cancelled(generation); }, [] {});
}

void LoginService::run_login(Mdl::User& user, bool quiet, unsigned generation) {
  if (!quiet) raise(LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
  const Zrp::ZRPLoginRequest request(user.account, user.password);
  const bool restoring = sessions_.is_restoring_login_session();
  EX_NET_CAUSE tls_cause = NET_CAUSE_UNKNOWN;
  const std::unique_ptr<boost::asio::ssl::context> tls = make_tls_client_context(&tls_cause);
  if (!tls && tls_cause == NET_CAUSE_UNKNOWN)
    return sign_in_failed(SignalManager::LOGIN_FAILED_OTHER, generation);
  // Unusable trusted roots fail like a certificate that does not verify: a
  // network failure with its cause, which the user can mend.
  if (!tls) note_request_outcome(tls_cause);

  const std::optional<boost::shared_ptr<Zrp::ZRPMsg>> reply =
      tls ? sign_in_exchange(*tls, request) : std::nullopt;
  if (!reply) {
    // A failed reconnect asks the session manager for the next try.
    if (restoring && sessions_.is_current_sign_in(generation)) raise(CONNECTION_LOST, 0);
    return sign_in_failed(SignalManager::LOGIN_NETWORK_ERROR, generation);
  }
  boost::this_thread::interruption_point();
  const auto* response = dynamic_cast<const Zrp::ZRPLoginResponse*>(reply->get());
  if (!response) return sign_in_failed(SignalManager::LOGIN_FAILED_OTHER, generation);
  if (response->code == kCodeBadCredentials) {
    return sign_in_failed(SignalManager::LOGIN_BAD_CREDENTIALS, generation);
  }
  if (response->code != kCodeAccepted && response->code != kCodeAcceptedPhoneInactive) {
    return sign_in_failed(SignalManager::LOGIN_FAILED_OTHER, generation);
  }

  // The reply is accepted: from here the sign-in runs to its end, because a
  // cancel in the middle of the session start would leave it half done (the
  // GUI signs off instead). The session manager drops it if a sign-out came
  // first.
  const boost::this_thread::disable_interruption no_cancel;
  if (!sessions_.is_current_sign_in(generation)) return;
  sessions_.set_mobile_active(response->code == kCodeAccepted);
  if (restoring) {
    sessions_.handle_restore_login(response->session_id, user, generation);
  } else {
    sessions_.handle_login(response->session_id, user, generation);
  }
}

// A sign-in abandoned by a sign-out or shutdown reports nothing: the user has
// moved on, and a CONNECTION_LOST would start another reconnection.
void LoginService::sign_in_failed(SignalManager::LOGIN_FAILURE_REASON reason, unsigned generation) {
  if (sessions_.is_current_sign_in(generation)) raise(LOGIN_FAILED, reason);
}

void LoginService::sign_in_cancelled(unsigned generation) {
  if (!sessions_.is_current_sign_in(generation)) return;  // a sign-out or shutdown cancelled it
  sessions_.handle_logout(true);
  if (on_cancelled) on_cancelled();
}

// Something unforeseen broke the sign-in: it ends like a failed session
// start, signed out locally with one LOGIN_FAILED.
void LoginService::sign_in_broke(unsigned generation) {
  if (!sessions_.is_current_sign_in(generation)) return;
  if (sessions_.is_logged_in()) sessions_.handle_logout(true);
  raise(LOGIN_FAILED, SignalManager::LOGIN_FAILED_OTHER);
}

void LoginService::loginAsync(Mdl::User& user, bool quiet) {
  keep_worker(start_async(*this, &LoginService::login, user, quiet));
}

void LoginService::logout() {
  if (!sessions_.is_logged_in()) return;
  // Whatever goes wrong, the session is over locally.
  Util::run_contained(
      [this] {
        raise(LOGIN_STATE_CHANGED, session_manager::LOGGING_OUT);
        try {
          exchange_plain(Zrp::ZRPMsg(Zrp::Cmd::LOGOUT));
        } catch (const network_exception&) {
          // The service ends a session it no longer hears from; locally it is over.
        }
      },
      [] {});
  Util::run_contained([this] { sessions_.handle_logout(true); }, [] {});
}

boost::thread LoginService::logoutAsync() { return start_async(*this, &LoginService::logout); }

void LoginService::set_profile(std::u16string first, std::u16string second) {
  // The reply and every failure are ignored.
  Util::run_contained(
      [&] {
        Zrp::ZRPSetProfile request(std::move(first), std::move(second));
        request.trans_id = sessions_.next_transaction_id();
        exchange_plain(request);
      },
      [] {});
}

boost::thread LoginService::set_profile_async(std::u16string first, std::u16string second) {
  return start_async(*this, &LoginService::set_profile, std::move(first), std::move(second));
}

void LoginService::get_mobile_state() {
  // A failure raises nothing.
  Util::run_contained(
      [this] {
        const boost::shared_ptr<Zrp::ZRPMsg> reply = exchange_plain(Zrp::ZRPMsg(Zrp::Cmd::PHONE_STATE));
        const auto* state = dynamic_cast<const Zrp::ZRPStatusNotify*>(reply.get());
        if (!state) return;
        if (state->status == 0) raise(MOBILE_BIND_CHANGED, session_manager::BIND_WAITING);
        if (state->status == 1) raise(MOBILE_BIND_CHANGED, session_manager::BIND_CLIENT_NOT_RUNNING);
      },
      [] {});
}

boost::thread LoginService::get_mobile_state_async() {
  return start_async(*this, &LoginService::get_mobile_state);
}

void LoginService::send_login_sms() {
  // The reply and every failure are ignored.
  Util::run_contained([] { exchange_plain(Zrp::ZRPMsg(Zrp::Cmd::LOGIN_SMS)); }, [] {});
}

boost::thread LoginService::send_login_sms_async() {
  return start_async(*this, &LoginService::send_login_sms);
}

void LoginService::get_user(Mdl::User& user) {
  Util::run_contained([&] { read_user_page(user); }, [this] { fail(kInvalidData); });
}

void LoginService::read_user_page(Mdl::User& user) {
  std::u16string text;
  try {
    text = fetch_query_page(query_path("/get_user.php", {{"ssid", sessions_.get_session_id()}}));
  } catch (const network_exception&) {
    return fail(kNetworkError);
  }
  if (!read_user(text, user)) return fail(kInvalidData);
  if (!on_success) return;
  // A copy-constructed User loses its id and name, and so would a payload
  // built from one: assign into the payload and move it on, so the receiver
  // sees the whole record.
  boost::any payload = Mdl::User();
  boost::any_cast<Mdl::User&>(payload) = user;
  on_success(std::move(payload));
}

boost::thread LoginService::get_user_async(Mdl::User& user) {
  return start_async(*this, &LoginService::get_user, user);
}

void LoginService::fail(const std::u16string& text) {
  if (on_failure) on_failure(text);
}

}  // namespace TeCore::Svc
