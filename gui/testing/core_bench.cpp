#include "testing/core_bench.h"

#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/core_links.h"
#include "devservice/model/model_file.h"
#include "devservice/testing/test_pki.h"
#include "devservice/testing/test_publisher.h"
#include "tecore/lifecycle/process_objects.h"
#include "tecore/lifecycle/push_services.h"
#include "tecore/push/push_channel.h"
#include "tecore/services/contact_hooks.h"
#include "tecore/services/contact_service.h"
#include "tecore/services/login_hooks.h"
#include "tecore/services/message_service.h"
#include "tecore/services/update_service.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"
#include "tecore/util/gui_thread.h"
#include "tecore/util/worker_count.h"
#include "tecore/zrp/replies.h"

namespace TeGui::testing {

namespace {
constexpr char kSession[] = "gui-bench-session";

// The window never waits on the network: a core call that would make the
// test's GUI thread wait ends the test there, naming the wait.
[[noreturn]] void gui_thread_waited(const char* what) {
  std::fprintf(stderr, "the GUI thread would wait for %s\n", what);
  std::abort();
}
}  // namespace

void callback_latch::arrive() {
  std::lock_guard lock(mutex_);
  ++arrived_;
  changed_.notify_all();
}

bool callback_latch::wait(int count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= count; });
}

struct core_bench::saved_links {
  core_links links;
  std::optional<kilvo::dev::testing::TestPublisher> publisher;
};

// What the whole road adds: the test CA, the session road, the sign-in
// threads and the push channel the session manager's hooks use.
struct core_bench::road_parts {
  road_parts(TeCore::Svc::session_manager& sessions, TeCore::Svc::SignalManager& signals,
             std::shared_ptr<kilvo::dev::model::Model> model)
      : road(std::make_shared<kilvo::dev::SessionRoad>(model)),
        channel(io, push_context{sessions, signals, with_core_services({}, signals)}) {
    // A simulator that went away is given up on after two seconds, not
    // twenty: the channel's pauses are real time.
    poll_timing timing;
    timing.pause = std::chrono::milliseconds(100);
    timing.failure_wait = std::chrono::milliseconds(100);
    channel.client().set_timing(timing);
  }

  kilvo::dev::testing::TestPki pki;
  std::shared_ptr<kilvo::dev::SessionRoad> road;
  std::shared_ptr<TeCore::Svc::login_threads> threads = std::make_shared<TeCore::Svc::login_threads>();
  boost::asio::io_context io;
  push_channel channel;
};

core_bench::core_bench() : saved_(std::make_unique<saved_links>()) {
  kilvo::dev::ServiceOptions options;
  options.model = model_;
  service_ = std::make_unique<kilvo::dev::Service>(options);
  service_options_ = options;
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(service_->zrp_port());
  settings.query_port = std::to_string(service_->query_port());
  settings.web_port = std::to_string(service_->web_port());
  settings.connect_timeout = std::chrono::seconds(10);
  settings.exchange_timeout = std::chrono::seconds(30);
  settings.query_timeout = std::chrono::seconds(30);
  TeCore::set_service_settings(settings);
  reset_core_caches();
}

core_bench::~core_bench() {
  if (gate_) gate_->open();  // nothing stays held on the simulator's side
  for (auto& service : login_services_) service->join_worker();
  for (auto& service : road_logins_) service->join_worker();
  sessions_.shutdown();
  if (road_) {
    road_->threads->join_all();
    sessions_.set_hooks({});
  }
  // Operations the pages started run on detached threads; they must end
  // while the simulator still answers and before the process-wide caches
  // they lock are destroyed at exit.
  TeCore::Util::wait_for_workers(std::chrono::seconds(60));
  service_->stop();
  road_.reset();
  TeCore::set_proxy_source({});
  if (linked_) {
    core() = saved_->links;
    TeCore::Util::mark_gui_thread(std::thread::id());
    TeCore::Util::set_gui_wait_handler(nullptr);
  }
  TeCore::set_service_settings(TeCore::service_settings());
  reset_core_caches();
}

void core_bench::link() {
  if (!linked_) saved_->links = core();
  linked_ = true;
  TeCore::Util::mark_gui_thread();
  TeCore::Util::set_gui_wait_handler(gui_thread_waited);
  core_links links;
  links.signals = &signals_;
  links.sessions = &sessions_;
  links.settings = &settings_;
  links.history = &history_;
  links.make_login_service = [this] {
    auto service = boost::make_shared<bench_login_service>(sessions_, signals_);
    login_services_.push_back(service);
    return boost::shared_ptr<TeCore::Svc::LoginService>(service);
  };
  links.make_message_service = [this] { return boost::make_shared<TeCore::Svc::MessageService>(signals_); };
  links.make_contact_service = [this] { return boost::make_shared<TeCore::Svc::ContactService>(signals_); };
  // Packages offered by the simulator are signed by a test publisher.
  links.make_update_service = [this] {
    if (!saved_->publisher) saved_->publisher.emplace();
    return boost::make_shared<TeCore::Svc::update_service>(
        TeCore::Platform::package_verifier(saved_->publisher->publisher_pem()));
  };
  core() = links;
}

std::u16string core_bench::open_session() {
  if (model_->account_names().empty()) kilvo::dev::model::load_model_file(*model_, KILVO_DEMO_DATA);
  const std::u16string account = model_->account_names().front();
  model_->set_session(account, kSession);
  TeCore::Mdl::User user;
  user.account = account;
  user.name = model_->account(account)->display_name;
  TeCore::Svc::session_hooks hooks;
  hooks.send_bind = [](unsigned) { return std::optional<TeCore::Zrp::ZRPBindResponse>(std::in_place); };
  sessions_.set_hooks(hooks);
  sessions_.set_mobile_active(true);
  sessions_.handle_login(kSession, user);
  // As a sign-in does, the book is fetched on a worker; the pages opened
  // next read it from the core's copy.
  TeCore::Svc::ContactService::init_data().join();
  return account;
}

kilvo::dev::SessionRoad& core_bench::open_road() {
  if (model_->account_names().empty()) kilvo::dev::model::load_model_file(*model_, KILVO_DEMO_DATA);
  road_ = std::make_unique<road_parts>(sessions_, signals_, model_);
  service_->stop();
  kilvo::dev::ServiceOptions options;
  options.model = model_;
  options.tls = road_->pki.server();
  service_ = std::make_unique<kilvo::dev::Service>(options);
  road_->road->serve(*service_);
  service_options_ = options;
  TeCore::service_settings settings;
  settings.host = "localhost";  // the name the test CA's certificate holds
  settings.zrp_port = std::to_string(service_->zrp_port());
  settings.tls_port = std::to_string(service_->tls_port());
  settings.query_port = std::to_string(service_->query_port());
  settings.web_port = std::to_string(service_->web_port());
  settings.ca_file = road_->pki.ca_file();
  settings.connect_timeout = std::chrono::seconds(10);
  settings.exchange_timeout = std::chrono::seconds(30);
  settings.query_timeout = std::chrono::seconds(30);
  TeCore::set_service_settings(settings);
  // The proxy of the settings file, read for every request as the program
  // reads it.
  TeCore::set_proxy_source([this] {
    const tvr_proxy stored = settings_.getProxy();
    TeCore::proxy_record proxy;
    proxy.enabled = stored.enable;
    proxy.host = stored.host;
    proxy.port = stored.port;
    proxy.user = stored.user;
    proxy.password = stored.password;
    return proxy;
  });
  sessions_.set_hooks(with_push_hooks(
      TeCore::Svc::with_contact_hooks(TeCore::Svc::with_login_hooks({}, sessions_, signals_, road_->threads),
                                      road_->threads),
      road_->channel));
  core().make_login_service = [this] {
    auto service = boost::make_shared<road_login_service>(sessions_, signals_);
    road_logins_.push_back(service);
    return boost::shared_ptr<TeCore::Svc::LoginService>(service);
  };
  return *road_->road;
}

void core_bench::stop_service() { service_->stop(); }

void core_bench::restart_service() {
  kilvo::dev::ServiceOptions options = service_options_;
  options.model = model_;
  options.zrp_port = service_->zrp_port();
  options.query_port = service_->query_port();
  options.tls_port = service_->tls_port();
  options.web_port = service_->web_port();
  service_->stop();
  service_.reset();
  service_ = std::make_unique<kilvo::dev::Service>(options);
  if (road_) road_->road->serve(*service_);
}

void core_bench::hold_replies() {
  gate_ = std::make_shared<kilvo::dev::ReplyGate>();
  service_->hold_model_replies(gate_);
}

bool core_bench::wait_held(std::size_t count) {
  return gate_ && gate_->wait_for_arrivals(count, std::chrono::seconds(60));
}

void core_bench::release_replies() {
  service_->hold_model_replies(nullptr);
  if (gate_) gate_->open();
}

// The core keeps its caches in statics: each bench starts and ends empty.
void core_bench::reset_core_caches() { TeCore::forget_service_caches(); }

}  // namespace TeGui::testing
