// The whole sign-in road in process, nothing faked: the real sign-in over
// TLS to the simulator (a test CA made for the test), the real bind through
// the simulator's phone, the main view in a headless frame, the user typing
// into page 1000.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/core_links.h"
#include "devservice/service.h"
#include "devservice/testing/test_pki.h"
#include "devservice/testing/tiny_proxy.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "engine/testing/scripted_message_boxes.h"
#include "keep_png.h"
#include "main/main_view.h"
#include "road_fixture.h"
#include "signin/sign_in_slot.h"
#include "tecore/session/actions.h"
#include "tecore/settings/setting.h"
#include "tecore/transport/service_settings.h"
#include "tecore/util/utf.h"
#include "tecore/zrp/commands.h"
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

// A network failure the user can act on says which it was, over the real
// roads: the proxy of the settings (a closed port, a proxy that wants other
// credentials), a service whose certificate the program does not trust and a
// file of trusted roots that is missing or empty.
// Any other network failure keeps the general text.
TEST_F(SignInRoad, ANetworkFailureSaysItsCause) {
  if (kilvo::dev::testing::TinyProxy::program().empty()) GTEST_SKIP() << "tinyproxy is not installed";
  kilvo::dev::testing::TinyProxy proxy({"kilvo", "s3cret", {}});
  const kilvo::dev::testing::TestPki stranger;  // a CA the service's certificate does not come from
  const std::string empty_roots = stranger.ca_file() + ".empty";
  std::ofstream(empty_roots).flush();
  TeCore::setting& settings = *TeGui::core().settings;
  const TeCore::service_settings road_service = TeCore::current_service_settings();
  const auto reach = [&](const std::string& ca_file, const std::string& tls_port) {
    TeCore::service_settings service = road_service;
    service.ca_file = ca_file;
    service.tls_port = tls_port;
    TeCore::set_service_settings(service);
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* text;
  } cases[] = {
      {"proxy-down",
       [&] {
         settings.setProxy(u"127.0.0.1",
                           TeCore::utf8_to_utf16(std::to_string(kilvo::dev::Service::unused_port())));
       },
       "无法连接代理服务器,请检查网络设置"},
      {"proxy-refuses-credentials",
       [&] {
         settings.setProxy(u"127.0.0.1", TeCore::utf8_to_utf16(std::to_string(proxy.port())), u"kilvo",
                           u"wrong");
       },
       "代理服务器拒绝了用户名或密码,请检查网络设置"},
      {"certificate-from-another-ca",
       [&] {
         settings.setProxy();
         reach(stranger.ca_file(), road_service.tls_port);
       },
       "服务器证书不受信任,无法建立安全连接"},
      {"roots-file-missing", [&] { reach(stranger.ca_file() + ".missing", road_service.tls_port); },
       "无法读取受信任的根证书文件,无法建立安全连接"},
      {"roots-file-empty", [&] { reach(empty_roots, road_service.tls_port); },
       "受信任的根证书文件中没有证书,无法建立安全连接"},
      {"service-refuses-connection",
       [&] { reach(road_service.ca_file, std::to_string(kilvo::dev::Service::unused_port())); },
       "遇到未知网络错误"},
  };
  start();
  std::vector<std::string> painted;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    sign_in("demo123");
    ASSERT_TRUE(settle([this] { return shown("#error") && !sign_in_slot::instance().running(); }))
        << "waited for the error line";
    EXPECT_EQ(text("#error>.content"), c.text);
    EXPECT_EQ(page_id(), PAGE_SIGN_IN);
    keep_png(page(), std::string("sign-in-") + c.name, 350, 700);
    painted.push_back(engine::paint::render_to_png(page(), 350, 700));
  }
  // Each text is painted: no two pages look alike.
  for (std::size_t i = 0; i < painted.size(); ++i)
    for (std::size_t j = i + 1; j < painted.size(); ++j)
      EXPECT_TRUE(painted[i] != painted[j]) << i << " " << j;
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

// The service closes the session on its own (a restarted service has
// forgotten it) and says so to the held poll: the main page stays while the
// core signs in again; when that sign-in is refused (the password changed
// meanwhile), the sign-in page says the session ended.
TEST_F(SignInRoad, ASessionTheServiceClosedSignsInAgainOrSaysItEnded) {
  start();
  sign_in("demo123");
  ASSERT_TRUE(on_main_page());
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "sign-in refused" : "signed in again");
    // A request that reaches the service reports the network online again:
    // the list's load must be over before the session goes.
    bench.settle("the message list's loads");
    const std::string closed = bench.sessions().get_session_id();
    ASSERT_TRUE(settle([this] { return road.phone(u"demo").pending() == 0; })) << "waited for a held poll";
    if (refused)
      bench.core().model().change(u"demo",
                                  [](kilvo::dev::model::Account& account) { account.password = u"changed"; });
    road.phone(u"demo").end_session();
    ASSERT_TRUE(settle([this] { return bench.core().reconnect_clock().waiting() == 1; }))
        << "waited for the reconnect wait";
    EXPECT_EQ(page_id(), PAGE_MAIN);
    bench.advance(static_cast<int>(bench.sessions().get_delay()) * 1000);
    if (!refused) {
      ASSERT_TRUE(settle([&] {
        return bench.sessions().is_logged_in() && bench.sessions().get_session_id() != closed;
      })) << "waited for the second sign-in";
      EXPECT_EQ(page_id(), PAGE_MAIN);
      EXPECT_TRUE(view->main_page_shown());
      continue;
    }
    ASSERT_TRUE(settle([this] { return page_id() == PAGE_SIGN_IN && shown("#error"); }))
        << "waited for the sign-in page with its error line";
    EXPECT_EQ(text("#error>.content"), "会话已结束, 请重新登录");
    EXPECT_FALSE(bench.sessions().is_logged_in());
    EXPECT_EQ(windows.title(frame), "Kilvo");
    // The line is painted: the page differs from the same page without it.
    keep_png(page(), "session-ended", 350, 700);
    const std::string with_line = engine::paint::render_to_png(page(), 350, 700);
    find("#error").set_attribute("collapsed", "");
    EXPECT_NE(engine::paint::render_to_png(page(), 350, 700), with_line);
  }
}

// A service that closes every session it opens: the main page stays while
// the core signs in again, three times with growing waits; then the session
// is over and the sign-in page says so.
TEST_F(SignInRoad, AServiceThatClosesEverySessionEndsItAfterAFewTries) {
  start();
  sign_in("demo123");
  ASSERT_TRUE(on_main_page());
  bench.settle("the message list's loads");
  ASSERT_TRUE(settle([this] { return road.phone(u"demo").pending() == 0; })) << "waited for a held poll";
  const auto sign_ins = [this] {
    std::size_t count = 0;
    for (const auto& request : bench.core().service().requests())
      count += request.command == TeCore::Zrp::Cmd::LOGIN;
    return count;
  };
  road.close_sessions(true);
  road.phone(u"demo").end_session();
  std::vector<unsigned> waits;
  for (int round = 1; round <= 3; ++round) {
    const std::size_t before = sign_ins();
    ASSERT_TRUE(settle([this] { return bench.core().reconnect_clock().waiting() == 1; }))
        << "waited for reconnect wait " << round;
    EXPECT_EQ(page_id(), PAGE_MAIN);
    waits.push_back(bench.sessions().get_delay());
    bench.advance(static_cast<int>(waits.back()) * 1000);
    ASSERT_TRUE(settle([&] { return sign_ins() > before; })) << "waited for sign-in " << round;
  }
  EXPECT_EQ(waits, (std::vector<unsigned>{2, 4, 8}));
  ASSERT_TRUE(settle([this] { return page_id() == PAGE_SIGN_IN && shown("#error"); }))
      << "waited for the sign-in page with its error line";
  EXPECT_EQ(text("#error>.content"), "会话已结束, 请重新登录");
  EXPECT_FALSE(bench.sessions().is_logged_in());
  keep_png(page(), "session-closed-every-time", 350, 700);
}

}  // namespace
}  // namespace TeGui::testing
