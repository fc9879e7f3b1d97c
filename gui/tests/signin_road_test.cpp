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
#include "road_fixture.h"
#include "signin/sign_in_slot.h"
#include "tecore/session/actions.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

using session_manager = TeCore::Svc::session_manager;

class SignInRoad : public road_fixture {
 protected:
  void start() {
    open_main_view();
    bench.pump();
  }

  std::string text(std::string_view selector) { return find(selector).text(); }
  bool shown(std::string_view selector) {
    auto found = find(selector);
    return found.is_valid() && !found.has_attribute("collapsed");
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
