#include "tecore/services/login_hooks.h"

#include <boost/make_shared.hpp>

#include "tecore/services/login_service.h"

namespace TeCore::Svc {

void login_threads::add(boost::thread thread) { keep(std::move(thread), false); }

void login_threads::add_sign_in(boost::thread thread) { keep(std::move(thread), true); }

void login_threads::keep(boost::thread thread, bool sign_in) {
  boost::lock_guard<boost::mutex> lock(mutex_);
  // Finished threads are let go, so that a long run does not collect them.
  // A kept thread keeps others too (a restoring sign-in starts the contact
  // refresh): it is still running, and joining itself would throw.
  const boost::thread::id self = boost::this_thread::get_id();
  std::erase_if(threads_, [self](kept& each) {
    return each.thread.get_id() != self && each.thread.try_join_for(boost::chrono::seconds(0));
  });
  threads_.push_back({std::move(thread), sign_in});
}

void login_threads::interrupt_sign_ins() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  for (kept& each : threads_)
    if (each.sign_in) each.thread.interrupt();
}

void login_threads::join_all() {
  std::vector<kept> threads;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  const boost::thread::id self = boost::this_thread::get_id();
  for (kept& each : threads) {
    if (each.thread.get_id() == self)
      each.thread.detach();  // ends on its own once this call returns
    else if (each.thread.joinable())
      each.thread.join();
  }
}

session_hooks with_login_hooks(session_hooks hooks, session_manager& sessions, SignalManager& signals,
                               std::shared_ptr<login_threads> threads) {
  hooks.start_login = [&sessions, &signals, threads](const Mdl::User& user, unsigned generation) {
    auto service = boost::make_shared<LoginService>(sessions, signals);
    threads->add_sign_in(boost::thread([service, user, generation] {
      Mdl::User copy = user;
      service->login_in_generation(copy, false, generation);
    }));
  };
  hooks.cancel_login = [threads] { threads->interrupt_sign_ins(); };
  hooks.start_logout = [&sessions, &signals, threads] {
    auto service = boost::make_shared<LoginService>(sessions, signals);
    threads->add(service->logoutAsync());
  };
  hooks.query_mobile_state = [&sessions, &signals] {
    auto service = boost::make_shared<LoginService>(sessions, signals);
    service->get_mobile_state_async().join();
  };
  return hooks;
}

}  // namespace TeCore::Svc
