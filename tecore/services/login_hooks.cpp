#include "tecore/services/login_hooks.h"

#include <boost/make_shared.hpp>

#include "tecore/services/login_service.h"

namespace TeCore::Svc {

void login_threads::add(boost::thread thread) {
  boost::lock_guard<boost::mutex> lock(mutex_);
  // Finished threads are let go, so that a long run does not collect them.
  std::erase_if(threads_, [](boost::thread& kept) { return kept.try_join_for(boost::chrono::seconds(0)); });
  threads_.push_back(std::move(thread));
}

void login_threads::join_all() {
  std::vector<boost::thread> threads;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& thread : threads)
    if (thread.joinable()) thread.join();
}

session_hooks with_login_hooks(session_hooks hooks, session_manager& sessions, SignalManager& signals,
                               std::shared_ptr<login_threads> threads) {
  hooks.start_login = [&sessions, &signals, threads](const Mdl::User& user) {
    auto service = boost::make_shared<LoginService>(sessions, signals);
    threads->add(boost::thread([service, user] {
      Mdl::User copy = user;
      service->login(copy, false);
    }));
  };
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
