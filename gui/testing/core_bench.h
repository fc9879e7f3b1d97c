#pragma once
// The core a GUI test runs on: the real signal queue, session, settings,
// history and data services, talking to the service simulator in this
// process over loopback. The simulator holds the demo data; a session is
// opened for its first account without the TLS sign-in (the bind is
// answered as bound). Replies can be held at a gate, so that a test can
// replace the page, cancel or reload while a real answer is on its way, and
// any reply can be scripted (a failure, a fault) through `service()`.

#include <boost/shared_ptr.hpp>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devservice/model/model.h"
#include "devservice/service.h"
#include "devservice/session_road.h"
#include "devservice/testing/temp_dir.h"
#include "tecore/services/mock_login_service.h"
#include "tecore/session/session_manager.h"
#include "tecore/session/signal_manager.h"
#include "tecore/settings/history.h"
#include "tecore/settings/setting.h"
#include "tecore/util/clock.h"

namespace TeGui::testing {

// A MockLoginService whose kept sign-in thread the bench can wait for.
class bench_login_service : public TeCore::Svc::MockLoginService {
 public:
  using MockLoginService::MockLoginService;
  void join_worker() {
    if (worker.joinable()) worker.join();
  }
};

// The real sign-in, with its kept thread joinable by the bench.
class road_login_service : public TeCore::Svc::LoginService {
 public:
  using LoginService::LoginService;
  void join_worker() {
    if (worker.joinable()) worker.join();
  }
};

// Counts callbacks that arrive on workers, so that a test can wait for an
// operation whose thread the service keeps to itself.
class callback_latch {
 public:
  void arrive();
  // False when `count` arrivals have not come within ten seconds.
  bool wait(int count);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
};

class core_bench {
 public:
  core_bench();
  ~core_bench();
  core_bench(const core_bench&) = delete;
  core_bench& operator=(const core_bench&) = delete;

  TeCore::Svc::SignalManager& signals() { return signals_; }
  // The session manager's reconnect waits run on this clock; the GUI
  // bench moves it with its own.
  TeCore::Util::ManualClock& reconnect_clock() { return reconnect_clock_; }
  TeCore::Svc::session_manager& sessions() { return sessions_; }
  TeCore::setting& settings() { return settings_; }
  TeCore::history& history() { return history_; }

  // The simulator, its data and the folder of the settings and history.
  kilvo::dev::Service& service() { return *service_; }
  kilvo::dev::model::Model& model() { return *model_; }
  const std::string& data_folder() const { return data_.path(); }

  // Fills the simulator with the demo data and signs its first account in
  // (no TLS sign-in; the bind answers bound, the phone is active) and
  // fetches its address book on a worker, as a sign-in does. Returns
  // the account's name.
  std::u16string open_session();
  // The whole road instead: the simulator is replaced by one with the TLS
  // sign-in (trusting a test CA made now) and the session road, the session
  // manager is wired as the program wires it (sign-in, bind, push channel),
  // and core().make_login_service gives the real sign-in. Fills the demo
  // data; nothing is signed in. Call after link().
  kilvo::dev::SessionRoad& open_road();
  // The real sign-ins made since open_road.
  const std::vector<boost::shared_ptr<road_login_service>>& road_logins() const { return road_logins_; }
  // The simulator goes away (listeners and open connections closed) and
  // comes back on the same ports, road and data.
  void stop_service();
  void restart_service();
  // From now on the simulator's answers from its data wait until release.
  void hold_replies();
  // Waits until `count` held answers have reached the gate; false after
  // ten seconds.
  bool wait_held(std::size_t count);
  void release_replies();

  // The sign-in services made through core().make_login_service: they sign
  // in without a service (MockLoginService).
  const std::vector<boost::shared_ptr<bench_login_service>>& login_services() const {
    return login_services_;
  }
  // Links core() to this core and marks the calling thread as the GUI's: a
  // core call that would make it wait for the network ends the test. The
  // destructor puts back what was there.
  void link();

 private:
  static void reset_core_caches();

  kilvo::dev::testing::TempDir data_{"tegui-bench"};
  TeCore::setting settings_{data_.path()};
  TeCore::history history_{data_.path()};
  std::shared_ptr<kilvo::dev::model::Model> model_ = std::make_shared<kilvo::dev::model::Model>();
  std::unique_ptr<kilvo::dev::Service> service_;
  kilvo::dev::ServiceOptions service_options_;  // the ports bound, for a restart
  std::shared_ptr<kilvo::dev::ReplyGate> gate_;
  TeCore::Svc::SignalManager signals_;
  TeCore::Util::ManualClock reconnect_clock_;
  TeCore::Svc::session_manager sessions_{signals_, &reconnect_clock_};
  std::vector<boost::shared_ptr<bench_login_service>> login_services_;
  std::vector<boost::shared_ptr<road_login_service>> road_logins_;
  struct road_parts;
  std::unique_ptr<road_parts> road_;
  bool linked_ = false;
  struct saved_links;
  std::unique_ptr<saved_links> saved_;
};

}  // namespace TeGui::testing
