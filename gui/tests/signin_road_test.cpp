// The whole sign-in road in process, nothing faked: the real sign-in over
// TLS to the simulator (a test CA made for the test), the real bind through
// the simulator's phone, the main view in a headless frame, the user typing
// into page 1000.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/core_links.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/scripted_message_boxes.h"
#include "main/main_view.h"
#include "signin/sign_in_slot.h"
#include "tecore/session/actions.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

using session_manager = TeCore::Svc::session_manager;

class SignInRoad : public ::testing::Test {
 protected:
  SignInRoad() : road(bench.core().open_road()) {
    TeGui::core().settings->delete_auto_login();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(&boxes);
  }
  ~SignInRoad() override {
    for (auto& login : bench.core().road_logins()) login->join_worker();
    bench.pump();
    view.reset();
    sign_in_slot::instance().finish();
    engine::controls::set_message_box_host(nullptr);
  }

  void start() {
    engine::host::WindowParams params;
    params.title = "Kilvo";
    params.rect = {1520, 190, 350, 700};
    frame = windows.create(params, [this](const engine::loop::Message& m) -> std::intptr_t {
      return view && view->handle(m) ? 1 : 0;
    });
    windows.show(frame, engine::host::ShowState::normal);
    main_view_seams seams = core_seams();
    seams.init_user_data = [](TeCore::Mdl::User&) {};  // no folder outside the bench's
    view = std::make_unique<MainView>(windows, frame, bench.registry(), seams);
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

  // Pumps the loop until `done` holds; the core answers on its own threads.
  bool settle(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < limit) {
      bench.pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void type(std::string_view selector, std::string_view typed) {
    engine::controls::set_value(find(selector), std::string());
    page().set_focus(find(selector));
    for (char c : typed) {
      page().key(engine::events::kKeyDown, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyChar, static_cast<unsigned char>(c));
      page().key(engine::events::kKeyUp, static_cast<unsigned char>(c));
    }
    bench.pump();
  }
  void click(std::string_view selector) {
    page().mouse(engine::events::kMouseDown, find(selector));
    page().mouse(engine::events::kMouseUp, find(selector));
    bench.pump();
  }
  void sign_in(std::string_view password) {
    type("#text-phone", "demo");
    type("#text-password", password);
    click("#btn-login");
  }
  bool on_main_page() {
    return settle([this] { return page_id() == PAGE_MAIN; });
  }

  GuiBench bench;
  kilvo::dev::SessionRoad& road;
  engine::host::HeadlessWindowHost windows{bench.loop(), bench.page().resources(), bench.registry()};
  engine::testing::ScriptedMessageBoxes boxes{bench.loop()};
  engine::loop::WindowId frame = 0;
  std::unique_ptr<MainView> view;
};

TEST_F(SignInRoad, TheDemoAccountReachesTheMainPageAndSignsOut) {
  start();
  ASSERT_EQ(page_id(), PAGE_SIGN_IN);
  sign_in("demo123");
  ASSERT_TRUE(on_main_page());
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  EXPECT_EQ(bench.sessions().mobile_bind_state(), session_manager::BIND_ONLINE);
  EXPECT_TRUE(view->main_page_shown());
  EXPECT_EQ(windows.title(frame), "Kilvo<demo>");

  bench.sessions().logoff();
  ASSERT_TRUE(settle([this] { return page_id() == PAGE_SIGN_IN; }));
  EXPECT_TRUE(settle([this] { return bench.sessions().login_state() == session_manager::LOGGED_OUT; }));
  EXPECT_TRUE(shown("#main"));
  EXPECT_FALSE(view->main_page_shown());
}

TEST_F(SignInRoad, AWrongPasswordShowsTheFailure) {
  start();
  sign_in("wrong");
  ASSERT_TRUE(settle([this] { return shown("#error"); }));
  EXPECT_EQ(text("#error>.content"), "错误的用户名或密码");
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_TRUE(settle([this] { return !sign_in_slot::instance().running(); }));
}

TEST_F(SignInRoad, AnOfflinePhoneKeepsTheSignInPageUntilTheWaitEnds) {
  road.phone(u"demo").go_offline();
  start();
  sign_in("demo123");
  // Signed in, the phone is asked for: its state answers that its client
  // does not run, and the page waits the longer of its two waits.
  ASSERT_TRUE(settle([this] { return text("#progress>.content") == "为了安全，请在手机端登录Kilvo..."; }));
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  bench.advance(59999);
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_FALSE(shown("#error"));
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_IN);
  bench.advance(1);
  ASSERT_TRUE(settle([this] { return shown("#error"); }));
  EXPECT_EQ(text("#error>.content"), "连接手机超时");
  EXPECT_EQ(page_id(), PAGE_SIGN_IN);
  EXPECT_TRUE(settle([this] { return bench.sessions().login_state() == session_manager::LOGGED_OUT; }));
}

TEST_F(SignInRoad, ASessionEndedElsewhereWarnsAndReturnsToTheSignInPage) {
  start();
  sign_in("demo123");
  ASSERT_TRUE(on_main_page());
  road.phone(u"demo").sign_in_elsewhere();
  ASSERT_TRUE(settle([this] { return page_id() == PAGE_SIGN_IN; }));
  ASSERT_EQ(boxes.asked().size(), 1u);
  EXPECT_EQ(boxes.asked()[0].request.text, "您已在别处登录");
  EXPECT_EQ(windows.title(frame), "Kilvo");
}

}  // namespace
}  // namespace TeGui::testing
