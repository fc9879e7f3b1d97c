/*
 * Lets a test drive a session manager and see its effects in two places. sign_in hands the manager
 * a session, the hooks it calls leave their names in log_, and its session_changed signals are
 * collected in raised_. A test calls deliver or delivered_actions before judging raised signals,
 * since these process the queue and empty the list. The bind outcome is chosen by setting
 * bind_reply_ before signing in.
 */
#pragma once
// A session manager on its own signal queue and manual clock, with hooks that
// record what the manager asked of the other layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tecore/session/action_payloads.h"
#include "tecore/session/session_manager.h"

namespace TeCore::Svc::testing {

// Thread-safe list of the hooks called, with a wait for a given count.
class HookLog {
 public:
  void add(std::string call) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  void clear() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    calls_.clear();
  }
  // Returns a copy, since another thread may add to the list once the lock is released.
  std::vector<std::string> calls() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return calls_;
  }
  std::size_t count(const std::string& call) const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return std::count(calls_.begin(), calls_.end(), call);
  }
  // Waits (real time, bounded) until `call` was made `times` times.
  bool await(const std::string& call, std::size_t times) const {
    boost::unique_lock<boost::mutex> lock(mutex_);
    // The deadline is fixed once, so wake-ups for other calls do not extend the wait beyond 60
    // seconds.
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::seconds(60);
    // The count is a minimum: calls made before await began are included, and more than `times`
    // also satisfies it.
    while (std::count(calls_.begin(), calls_.end(), call) < static_cast<long>(times)) {
      if (changed_.wait_until(lock, deadline) == boost::cv_status::timeout) return false;
    }
    return true;
  }

 private:
  // Mutable so that the const readers can lock and wait.
  mutable boost::mutex mutex_;
  mutable boost::condition_variable changed_;
  std::vector<std::string> calls_;
};

struct Raised {
  int action;
  boost::any value;
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    session_.set_hooks(recording_hooks());
    signals_.session_changed.connect([this](int action, boost::any value) {
      raised_.push_back({action, value});
    });
  }
  // Members are destroyed in reverse order, so log_ goes before session_, whose hooks write to it.
  // Shutting down here happens while both still exist.
  ~SessionTest() override { session_.shutdown(); }

  // A derived fixture can take this set and replace single hooks; BindTest swaps send_bind, so
  // bind_trans_ids_ and bind_reply_ play no part there.
  session_hooks recording_hooks() {
    session_hooks hooks;
    hooks.send_bind = [this](unsigned trans_id) {
      log_.add("bind");
      bind_trans_ids_.push_back(trans_id);
      return bind_reply_;
    };
    hooks.start_login = [this](const Mdl::User& user, unsigned) {
      log_.add("login " + utf16_to_ascii(user.account));
    };
    hooks.start_logout = [this] { log_.add("logout"); };
    hooks.query_mobile_state = [this] { log_.add("mobile state"); };
    hooks.refresh_contacts = [this] { log_.add("contacts"); };
    hooks.invalidate_contacts = [this] { log_.add("invalidate"); };
    hooks.start_push = [this] { log_.add("push start"); };
    hooks.stop_push = [this] { log_.add("push stop"); };
    return hooks;
  }

  // Cuts each unit to a char, so log entries such as "login 13800138000" are exact for ASCII
  // accounts only.
  static std::string utf16_to_ascii(const std::u16string& text) {
    return std::string(text.begin(), text.end());
  }
  static Mdl::User user(std::u16string account) {
    Mdl::User u;
    u.account = std::move(account);
    u.password = u"secret";
    return u;
  }
  static Zrp::ZRPBindResponse bind_code(int code) {
    Zrp::ZRPBindResponse reply;
    reply.code = code;
    return reply;
  }

  // Delivers the queue and returns the session changes raised since last time.
  std::vector<Raised> deliver() {
    signals_.processSignals();
    // The exchange hands the list over and leaves an empty one, so a change is reported once.
    return std::exchange(raised_, {});
  }
  // Actions only, for compact expectations.
  std::vector<int> delivered_actions() {
    std::vector<int> actions;
    for (const Raised& r : deliver()) actions.push_back(r.action);
    return actions;
  }

  void sign_in(std::u16string account = u"13800138000", bool mobile_active = true) {
    // Set before the login is handled, so the manager already knows the mobile state when it
    // processes the session.
    session_.set_mobile_active(mobile_active);
    session_.handle_login("session-1", user(std::move(account)));
  }

  SignalManager signals_;
  Util::ManualClock clock_;
  // Takes signals_ and the address of clock_, so both must be declared above it to be built
  // earlier and destroyed later.
  session_manager session_{signals_, &clock_};
  HookLog log_;
  std::optional<Zrp::ZRPBindResponse> bind_reply_ = bind_code(0);
  std::vector<unsigned> bind_trans_ids_;
  std::vector<Raised> raised_;
};

template <class T>
T payload(const Raised& raised) {
  // T must be the exact type stored: any_cast does not convert, and throws bad_any_cast on a
  // mismatch.
  return boost::any_cast<T>(raised.value);
}

}  // namespace TeCore::Svc::testing
