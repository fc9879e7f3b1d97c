// Network state, the reconnect back-off and the shutting-down state of the
// session manager.

#include <boost/asio/error.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <memory>
#include <mutex>

#include "tecore/session/session_manager.h"
#include "util/contained.h"

namespace TeCore::Svc {
namespace {

// A session the service closes within this time of its sign-in was closed
// soon: the service may be ending every session it opens.
constexpr auto kShortSession = std::chrono::seconds(60);
// Sessions closed soon, one after another, that are still signed in again;
// their waits are 2, 4 and 8 seconds. The next one ends the session.
constexpr unsigned kClosedSoonRetries = 3;

}  // namespace

// One thread inside the reconnect path, counted for as long as the object
// lives, so that shutdown() waits for it whichever way the thread leaves.
class session_manager::reconnect_pass {
 public:
  explicit reconnect_pass(session_manager& owner) : owner_(owner) {
    boost::lock_guard<boost::mutex> lock(owner_.timer_mutex_);
    ++owner_.reconnect_busy_;
  }
  // Takes over a count made under the timer lock.
  reconnect_pass(session_manager& owner, std::adopt_lock_t) : owner_(owner) {}
  ~reconnect_pass() {
    boost::lock_guard<boost::mutex> lock(owner_.timer_mutex_);
    --owner_.reconnect_busy_;
    owner_.reconnect_left_.notify_all();
  }
  reconnect_pass(const reconnect_pass&) = delete;
  reconnect_pass& operator=(const reconnect_pass&) = delete;

 private:
  session_manager& owner_;
};

void session_manager::net_status_changed(NETWORK_STATE state) {
  if (state == NETWORK_OFFLINE && shutting_down_) return;
  bool changed = false;
  unsigned wait = 0;
  {
    boost::lock_guard<boost::mutex> lock(session_mutex_);
    changed = network_ != state;
    network_ = state;
    if (state == NETWORK_ONLINE && changed) {
      reconnect_delay_ = 2;
      armed_delay_ = 1;
    }
    if (state == NETWORK_OFFLINE) {
      // Fixed before NETWORK_CHANGED goes out: the notifier counts down from
      // get_delay() when that signal arrives.
      wait = reconnect_delay_;
      armed_delay_ = wait;
      if (reconnect_delay_ < 300) reconnect_delay_ *= 2;
    }
  }
  if (!changed && state == NETWORK_ONLINE) return;
  raise(NETWORK_CHANGED, state);
  if (state == NETWORK_ONLINE) return;
  if (is_logged_in()) {
    // Marked before LOGGED_OUT goes out, so that its receivers see a restore
    // coming rather than a sign-out.
    {
      boost::lock_guard<boost::mutex> lock(session_mutex_);
      restoring_ = true;
    }
    handle_logout(false);  // session and user stay for the restore
  }
  reconnect_wait(wait);
}

void session_manager::reconnect_wait(unsigned seconds) {
  auto wait = std::make_shared<Util::WaitCancel>();
  unsigned generation = 0;
  {
    boost::lock_guard<boost::mutex> lock(timer_mutex_);
    if (shutting_down_) return;
    // One timer: arming it again cancels the earlier wait, whose restore runs.
    if (armed_wait_) armed_wait_->wake();
    armed_wait_ = wait;
    generation = disarm_count_;
    ++reconnect_busy_;
  }
  const reconnect_pass pass(*this, std::adopt_lock);
  bool expired = false;
  bool interrupted = false;
  try {
    expired = clock_.wait_for(std::chrono::seconds(seconds), *wait);
  } catch (const boost::thread_interrupted&) {
    interrupted = true;
  }
  bool restore = false;
  {
    boost::lock_guard<boost::mutex> lock(timer_mutex_);
    if (armed_wait_ == wait) armed_wait_.reset();
    restore = !interrupted && generation == disarm_count_ && !shutting_down_;
  }
  if (restore) {
    restore_login(expired ? boost::system::error_code()
                          : boost::asio::error::make_error_code(boost::asio::error::operation_aborted),
                  generation);
  }
  if (interrupted) throw boost::thread_interrupted();
}

void session_manager::restore_login(const boost::system::error_code&, unsigned generation) {
  // Expired or cancelled, the wait ends in a restore, unless the session is
  // gone: a sign-out during the wait must not sign the user back in. The
  // sign-in carries the generation of this decision, so a sign-out from here
  // on makes it drop its result.
  if (shutting_down_ || !has_session() || !hooks_.start_login) return;
  hooks_.start_login(get_current_user(), generation);
}

// The channel reports every successful connection, which resets the
// back-off; a session closed soon after its sign-in brings its own, so that a
// service that closes every session is not asked for a new one every 2 s.
bool session_manager::session_closed_by_service() {
  const Util::Clock::time_point now = clock_.now();
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  closed_soon_ = now - signed_in_at_ < kShortSession ? closed_soon_ + 1 : 1;
  if (closed_soon_ > kClosedSoonRetries) {
    closed_soon_ = 0;
    return false;
  }
  reconnect_delay_ = 2u << (closed_soon_ - 1);
  return true;
}

void session_manager::cancel_timer() {
  boost::lock_guard<boost::mutex> lock(timer_mutex_);
  if (armed_wait_) armed_wait_->wake();
}

unsigned session_manager::get_delay() const {
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  return armed_delay_;
}

void session_manager::disarm_reconnect() {
  {
    boost::lock_guard<boost::mutex> lock(timer_mutex_);
    ++disarm_count_;
    if (armed_wait_) armed_wait_->wake();
    armed_wait_.reset();
  }
  boost::lock_guard<boost::mutex> lock(session_mutex_);
  restoring_ = false;
}

void session_manager::shutdown() {
  shutting_down_ = true;
  disarm_reconnect();
  {
    boost::unique_lock<boost::mutex> lock(timer_mutex_);
    while (reconnect_busy_ > 0) reconnect_left_.wait(lock);
  }
  // Only reconnect threads start sign-ins, and none is left: every sign-in
  // thread there will be exists now.
  cancel_sign_ins();
}

void session_manager::handle_signal(int action, boost::any value) {
  if (action == APP_EXITING) {
    shutdown();
    return;
  }
  if (action == LOGIN_FAILED) {
    // A refused restore ends the reconnection; the next sign-in from the page
    // must not be taken for a restore of the previous account.
    const auto* reason = boost::any_cast<SignalManager::LOGIN_FAILURE_REASON>(&value);
    if (reason && *reason == SignalManager::LOGIN_BAD_CREDENTIALS) {
      boost::lock_guard<boost::mutex> lock(session_mutex_);
      restoring_ = false;
    }
    return;
  }
  if (action != CONNECTION_LOST || shutting_down_) return;
  start_reconnect_thread();
}

void session_manager::start_reconnect_thread() {
  // Counted from here, so shutdown waits for the thread.
  auto pass = std::make_shared<reconnect_pass>(*this);
  try {
    boost::thread([this, pass]() mutable {
      const std::shared_ptr<reconnect_pass> held = std::move(pass);
      Util::run_contained([this] { net_status_changed(NETWORK_OFFLINE); },
                          [this] { raise(LOGIN_FAILED, SignalManager::LOGIN_FAILED_OTHER); });
    }).detach();
  } catch (...) {
    // No thread could be started; the pass ends here.
  }
}

}  // namespace TeCore::Svc
