#pragma once
// The main view in a headless frame window of the bench, with the real
// session manager and signal queue. The sign-in requests are recorded
// instead of sent (the session manager's hooks play the bind), and the
// lookups that would reach the service are answered from the fixture.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/core_links.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/dom/states.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/scripted_message_boxes.h"
#include "signin/sign_in_slot.h"
#include "tecore/platform/app_data.h"
#include "tecore/session/actions.h"
#include "tecore/settings/globals.h"
#include "tecore/util/utf.h"
#include "testing/gui_bench.h"
#include "testing/main_view_probe.h"

namespace TeGui::testing {

// A sign-in that only records what it was asked; the test plays the core.
class recording_login : public TeCore::Svc::LoginService {
 public:
  using LoginService::LoginService;
  ~recording_login() { join(); }
  // Records the request; a kept thread waits until cancel() interrupts it,
  // then reports the cancel from that thread, as the real sign-in does.
  void loginAsync(TeCore::Mdl::User& user, bool quiet) override {
    account = user.account;
    password = user.password;
    this->quiet = quiet;
    ++calls;
    keep_worker(boost::thread([this] {
      try {
        boost::this_thread::sleep_for(boost::chrono::hours(1));
      } catch (const boost::thread_interrupted&) {
        cancelled = true;
        if (hold_report) report_released.wait();
        if (on_cancelled) on_cancelled();
      }
    }));
  }
  // With `hold_report` set, the cancel is reported only once this is called.
  void release_report() {
    if (!released_) report_gate.set_value();
    released_ = true;
  }
  void join() {
    cancel();
    release_report();
    if (worker.joinable()) worker.join();
  }
  std::u16string account, password;
  bool quiet = false;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> hold_report{false};
  int calls = 0;

 private:
  std::promise<void> report_gate;
  std::shared_future<void> report_released = report_gate.get_future().share();
  bool released_ = false;
};

class signin_fixture : public ::testing::Test {
 protected:
  using session_manager = TeCore::Svc::session_manager;

  signin_fixture() {
    TeGui::core().settings->delete_auto_login();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(&boxes);
    TeGui::core().make_login_service = [this] {
      auto service = boost::make_shared<recording_login>(bench.sessions(), bench.signals());
      logins.push_back(service);
      return boost::shared_ptr<TeCore::Svc::LoginService>(service);
    };
    TeCore::Svc::session_hooks hooks;
    hooks.send_bind = [](unsigned) {
      return std::optional<TeCore::Zrp::ZRPBindResponse>(TeCore::Zrp::ZRPBindResponse{});
    };
    // As the push channel and the sign-out request end up doing.
    hooks.start_push = [this] { bench.sessions().bind_changed(session_manager::BIND_ONLINE); };
    hooks.start_logout = [this] { bench.sessions().handle_logout(true); };
    bench.sessions().set_hooks(hooks);
  }
  ~signin_fixture() override {
    for (auto& login : logins) login->join();
    bench.pump();
    view.reset();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(nullptr);
  }

  main_view_seams seams() {
    main_view_seams made;
    made.contact_name = [](const std::u16string&) { return std::u16string(u"王五"); };
    made.find_thread_id = [this](const std::u16string&) { return next_thread_id; };
    made.init_user_data = [this](TeCore::Mdl::User&) { ++data_inits; };
    made.fetch = [](const std::string&, const std::atomic<bool>&) {
      return fetch_result{200, "<html></html>"};
    };
    return made;
  }

  // Makes the frame (350 x `height`) and the view, which loads page 1000.
  void start(int height = 700) {
    engine::host::WindowParams params;
    params.title = "Kilvo";
    params.rect = {1520, 190, 350, height};
    params.min_track = {350, 475};
    frame = windows.create(params, [this](const engine::loop::Message& m) -> std::intptr_t {
      return view && view->handle(m) ? 1 : 0;
    });
    windows.show(frame, engine::host::ShowState::normal);
    view = std::make_unique<main_view_probe>(windows, frame, bench.registry(), seams());
    view->create();
    bench.pump();
  }

  engine::page::PageView& page() { return *windows.page(frame); }
  engine::dom::Element find(std::string_view selector) {
    return engine::css::select_first(page().root(), selector);
  }
  std::string text(std::string_view selector) { return find(selector).text(); }
  bool shown(std::string_view selector) {
    auto found = find(selector);
    return found.is_valid() && !found.has_attribute("collapsed");
  }
  int page_id() { return std::atoi(page().root().attribute("resource-id").c_str()); }
  void signal(TeCore::Svc::ACTION action, boost::any value) {
    bench.signals().signal_session_changed(action, std::move(value));
    bench.pump();
  }
  // The core's side of a sign-in that the service accepted.
  void accept_sign_in(bool active, bool online, std::u16string account = u"13800000000") {
    signal(TeCore::Svc::LOGIN_STATE_CHANGED, session_manager::LOGGING_IN);
    bench.sessions().bind_changed(session_manager::BIND_OFFLINE);
    bench.sessions().mobile_bind_changed(session_manager::BIND_OFFLINE);
    bench.pump();
    bench.sessions().set_mobile_active(active);
    TeCore::Mdl::User user;
    user.account = account;
    user.password = logins.empty() ? u"secret" : logins.back()->password;
    bench.sessions().handle_login("session", user);
    if (online) bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
    bench.pump();
  }
  void click(std::string_view selector) {
    page().mouse(engine::events::kMouseDown, find(selector));
    page().mouse(engine::events::kMouseUp, find(selector));
    bench.pump();
  }
  void type(std::string_view selector, std::string_view typed) {
    auto target = find(selector);
    page().set_focus(target);
    for (char c : typed) {
      page().key(engine::events::kKeyDown, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyUp, static_cast<unsigned char>(c));
    }
    bench.pump();
  }
  void press_enter(std::string_view selector) {
    page().set_focus(find(selector));
    page().key(engine::events::kKeyDown, 13);
    page().key(engine::events::kKeyUp, 13);
    bench.pump();
  }

  GuiBench bench;
  engine::host::HeadlessWindowHost windows{bench.loop(), bench.page().resources(), bench.registry()};
  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  std::vector<boost::shared_ptr<recording_login>> logins;
  engine::loop::WindowId frame = 0;
  std::unique_ptr<main_view_probe> view;
  int next_thread_id = 0;
  int data_inits = 0;
};

}  // namespace TeGui::testing
