// The notification bar and the phone's dashboard on the real main page:
// each line from its event or session signal, the reconnect countdown from
// the core's own offline wait, the spam line's ten seconds, and battery and
// signal from the phone's status.
#include <gtest/gtest.h>

#include <chrono>

#include "base/app_events.h"
#include "engine/controls/controls.h"
#include "engine/css/selection.h"
#include "engine/layout/page_layout.h"
#include "engine/paint/render.h"
#include "keep_png.h"
#include "painted_image.h"
#include "tecore/transport/last_failure.h"
#include "tecore/util/worker_count.h"
#include "tecore/zrp/replies.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

using TeCore::Svc::session_manager;

class Notifier : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench.load_page(PAGE_MAIN));
    // The lists drive the bar too, and their loads tell the core it is
    // online: these tests drive the bar alone.
    bench.find("#message-ctrl").remove();
    bench.find("#contact-ctrl").remove();
    send(EV_NOTIFY_HIDE);
  }

  engine::dom::Element bar() { return bench.find("#notifier"); }
  bool visible(std::string_view selector) {
    return bench.page().style(bench.find(selector), "visibility") == "visible";
  }
  std::string line() { return visible("#notifier") ? bar().text() : std::string(); }
  void send(unsigned code, std::uintptr_t reason = 0) {
    bench.page().view().send_event(bench.find("#notifier"), code, reason);
    bench.pump();
  }
  void signal(TeCore::Svc::ACTION action, boost::any value) {
    bench.signals().signal_session_changed(action, std::move(value));
    bench.pump();
  }
  // Signals raised on a worker arrive through the loop.
  bool pump_until(const std::function<bool()>& done) { return bench.pump_until(done); }
  // The painted share of an indicator's bar (the white fill over its blue track), in percent.
  int painted_level(std::string_view name) {
    auto input = bench.find(std::string("#dashboard input[name=") + std::string(name) + "]");
    const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
    painted_image image(png);
    const auto box = bench.page().view().layout().box(input, engine::layout::BoxArea::content);
    if (!image.ok() || !box || box->width == 0) return -1;
    int white = 0;
    for (int x = box->x; x < box->x + box->width; ++x)
      white += image.rgb(x, box->y + box->height / 2) == 0xffffffu;
    return white * 100 / box->width;
  }
  std::int64_t level(std::string_view name) {
    auto input = bench.find(std::string("#dashboard input[name=") + std::string(name) + "]");
    return std::get<std::int64_t>(engine::controls::get_value(input));
  }

  GuiBench bench;
};

TEST_F(Notifier, EventsShowTheirLines) {
  EXPECT_EQ(line(), "");
  struct Case {
    unsigned code;
    std::uintptr_t reason;
    std::string text;
  };
  const Case cases[] = {
      {EV_NOTIFY, NOTIFY_LOADING, "加载中..."},
      {EV_NOTIFY, NOTIFY_LOADING_FAILED, "加载消息失败"},
      {EV_NOTIFY, NOTIFY_DELETING_FAILED, "删除消息失败"},
      {EV_NOTIFY, NOTIFY_SPAM_RECEIVED, "一条垃圾短信已放入垃圾箱关闭"},
      {EV_NOTIFY, NOTIFY_SYNCING_CONTACTS, "正在同步通讯录..."},
      {EV_NOTIFY_OTHER_MESSAGE, 2, "收到一条彩信消息, 请在手机上查看. 关闭"},
      {EV_NOTIFY_OTHER_MESSAGE, 4, "收到一条红外消息, 请在手机上查看. 关闭"},
      {EV_NOTIFY_OTHER_MESSAGE, 9, "收到一条未知消息, 请在手机上查看. 关闭"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    send(c.code, c.reason);
    EXPECT_EQ(line(), c.text);
    EXPECT_EQ(bar().child_count(), 1u);  // one line at a time
  }
  send(EV_NOTIFY_HIDE);
  EXPECT_EQ(line(), "");
}

// A failed load or delete names the cause of the network failure behind it
// when the user can act on it; any other failure keeps the line as it is.
TEST_F(Notifier, FailedRequestLinesNameTheCause) {
  const struct {
    std::uintptr_t reason;
    EX_NET_CAUSE cause;
    const char* text;
  } cases[] = {
      {NOTIFY_LOADING_FAILED, NET_CAUSE_PROXY_REFUSED,
       "加载消息失败: 代理服务器拒绝了用户名或密码,请检查网络设置"},
      {NOTIFY_LOADING_FAILED, NET_CAUSE_PROXY_UNREACHABLE, "加载消息失败: 无法连接代理服务器,请检查网络设置"},
      {NOTIFY_DELETING_FAILED, NET_CAUSE_CERT_EXPIRED, "删除消息失败: 服务器证书已过期,无法建立安全连接"},
      {NOTIFY_DELETING_FAILED, NET_CAUSE_CERT_WRONG_HOST,
       "删除消息失败: 服务器证书与服务器地址不符,无法建立安全连接"},
      {NOTIFY_LOADING_FAILED, NET_CAUSE_CERT_UNTRUSTED, "加载消息失败: 服务器证书不受信任,无法建立安全连接"},
      {NOTIFY_LOADING_FAILED, NET_CAUSE_UNKNOWN, "加载消息失败"},
  };
  // The list's first load, started before the list went, must not end
  // between a cause and its line.
  ASSERT_TRUE(TeCore::Util::wait_for_workers(std::chrono::seconds(60))) << "waited for the core's workers";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TeCore::note_request_outcome(c.cause);
    send(EV_NOTIFY, c.reason);
    EXPECT_EQ(line(), c.text);
  }
  TeCore::note_request_outcome(NET_CAUSE_UNKNOWN);
}

TEST_F(Notifier, FreeTextIsShownAsText) {
  std::u16string text = u"<b>同步</b> 10/40";
  send(EV_NOTIFY_TEXT, reinterpret_cast<std::uintptr_t>(&text));
  EXPECT_EQ(line(), "<b>同步</b> 10/40");
  EXPECT_FALSE(engine::css::select_first(bar(), "b").is_valid());
}

TEST_F(Notifier, UnknownReasonShowsNoEmptyBar) {
  send(EV_NOTIFY, 7);
  EXPECT_FALSE(visible("#notifier"));
  send(EV_NOTIFY, NOTIFY_LOADING_FAILED);
  send(EV_NOTIFY, 42);
  EXPECT_EQ(line(), "加载消息失败");
}

TEST_F(Notifier, CloseLinkHidesAndTheHelpPanelOpensAndCloses) {
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.click("#notifier a[linkid=72]");
  EXPECT_EQ(line(), "");

  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_OFFLINE);
  EXPECT_EQ(line(), "手机连接已断开...请点这里");
  EXPECT_FALSE(visible("#phone-disconnected"));
  bench.click("#notifier a[linkid=71]");
  EXPECT_TRUE(visible("#phone-disconnected"));
  // Its "关闭" is painted as a button: framed and filled, not bare text.
  bench.page().view().layout().set_viewport({420, 640});
  const auto close =
      bench.page().view().layout().box(bench.find("#phone-disconnected button[btnid=53]"),
                                       engine::layout::BoxArea::border, engine::layout::Origin::root);
  ASSERT_TRUE(close);
  const std::string png = engine::paint::render_to_png(bench.page().view(), 420, 640);
  painted_image image(png);
  ASSERT_TRUE(image.ok());
  EXPECT_TRUE(image.shows(close->x + 3, close->y + close->height / 2, 0x3a7bd5))
      << std::hex << image.rgb(close->x + 3, close->y + close->height / 2);
  bench.click("#phone-disconnected button[btnid=53]");
  EXPECT_FALSE(visible("#phone-disconnected"));

  bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
  ASSERT_TRUE(pump_until([&] { return line().empty(); }));
}

// A load of the list or a spam notice passes over the phone-offline line:
// once it ends, the bar tells again that the phone is offline.
TEST_F(Notifier, ThePhoneOfflineLineComesBackAfterALineThatPassed) {
  const std::string offline = "手机连接已断开...请点这里";
  signal(TeCore::Svc::MOBILE_BIND_CHANGED, session_manager::BIND_OFFLINE);
  send(EV_NOTIFY, NOTIFY_LOADING);
  EXPECT_EQ(line(), "加载中...");
  send(EV_NOTIFY_HIDE);
  EXPECT_EQ(line(), offline);
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.advance(10000);
  EXPECT_EQ(line(), offline);
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.click("#notifier a[linkid=72]");
  EXPECT_EQ(line(), offline);

  bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
  ASSERT_TRUE(pump_until([&] { return line().empty(); }))
      << "waited for the bar to hide when the phone came back";
  send(EV_NOTIFY, NOTIFY_LOADING);
  send(EV_NOTIFY_HIDE);
  EXPECT_EQ(line(), "");
}

TEST_F(Notifier, SpamLineHidesAfterTenSecondsAndANewOneRestartsThem) {
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.advance(6000);
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.advance(6000);
  EXPECT_EQ(line(), "一条垃圾短信已放入垃圾箱关闭");
  bench.advance(4000);
  EXPECT_EQ(line(), "");
  // A load error stays.
  send(EV_NOTIFY, NOTIFY_LOADING_FAILED);
  bench.advance(20000);
  EXPECT_EQ(line(), "加载消息失败");
}

// The connection lost as the core reports it: the session manager's own
// reconnect thread arms its wait on the core's clock and raises the network
// change; the bar counts down from that wait while the bench moves both
// clocks.
class Countdown : public Notifier {
 protected:
  // `cause`: what the core knows of the failure that lost the connection.
  void go_offline(EX_NET_CAUSE cause = NET_CAUSE_UNKNOWN) {
    // The message list's first load, started before it went, ends first.
    ASSERT_TRUE(bench.core().service().wait_for_requests(1, std::chrono::seconds(60)))
        << "waited for the list's first load to reach the simulator";
    ASSERT_TRUE(TeCore::Util::wait_for_workers(std::chrono::seconds(60))) << "waited for the core's workers";
    bench.pump();
    TeCore::note_request_outcome(cause);
    bench.signals().signal_session_changed(TeCore::Svc::CONNECTION_LOST, 0);
    ASSERT_TRUE(pump_until([&] { return core_waits() == 1 && bench.exists("#notifier #retry_time"); }))
        << "waited for the core's reconnect wait and the countdown line";
  }
  std::size_t core_waits() { return bench.core().reconnect_clock().waiting(); }
  std::string retry() { return bench.text("#notifier #retry_time"); }
};

TEST_F(Countdown, CountsDownTheCoreWaitThenShowsConnecting) {
  go_offline();
  const unsigned delay = bench.sessions().get_delay();
  ASSERT_EQ(delay, 2u);  // the first wait of a fresh session manager
  EXPECT_EQ(line(), "与服务器连接中断. Kilvo在 2 秒后重连. 立即登陆");
  ASSERT_TRUE(engine::testing::pin_test_fonts());
  keep_png(bench.page().view(), "notifier-countdown", 350, 300);
  bench.advance(1000);
  EXPECT_EQ(retry(), "1");
  EXPECT_EQ(core_waits(), 1u);
  bench.advance(1000);
  EXPECT_EQ(retry(), "0");
  EXPECT_TRUE(pump_until([&] { return core_waits() == 0; }));  // the core's wait ran out with the bar
  bench.advance(1000);
  EXPECT_EQ(line(), "正在重新连接...");
}

// The sign-in that failed to restore the session says why before the
// countdown, which runs on under it.
TEST_F(Countdown, ALostConnectionNamesTheCauseOfTheFailure) {
  go_offline(NET_CAUSE_PROXY_UNREACHABLE);
  EXPECT_EQ(line(), "无法连接代理服务器,请检查网络设置. 与服务器连接中断. Kilvo在 2 秒后重连. 立即登陆");
  bench.advance(1000);
  EXPECT_EQ(retry(), "1");
  TeCore::note_request_outcome(NET_CAUSE_UNKNOWN);
}

TEST_F(Countdown, ASecondLossWaitsLonger) {
  go_offline();
  bench.advance(3000);
  ASSERT_TRUE(pump_until([&] { return core_waits() == 0; }));
  go_offline();
  EXPECT_EQ(retry(), "4");
  EXPECT_EQ(retry(), std::to_string(bench.sessions().get_delay()));
}

TEST_F(Countdown, ConnectNowEndsTheCoreWaitAndTheCountdown) {
  go_offline();
  bench.click("#notifier a[linkid=70]");
  EXPECT_EQ(line(), "正在重新连接...");
  EXPECT_TRUE(pump_until([&] { return core_waits() == 0; }));  // woken without the clock moving
  bench.advance(5000);
  EXPECT_EQ(line(), "正在重新连接...");
}

TEST_F(Countdown, SpamTimerLeavesTheCountdownAlone) {
  send(EV_NOTIFY, NOTIFY_SPAM_RECEIVED);
  bench.advance(8500);
  go_offline();
  bench.advance(1600);  // the spam line's ten seconds are over
  EXPECT_EQ(line(), "与服务器连接中断. Kilvo在 1 秒后重连. 立即登陆");
  bench.advance(1000);
  EXPECT_EQ(retry(), "0");
  bench.advance(1000);
  EXPECT_EQ(line(), "正在重新连接...");
}

TEST_F(Countdown, NetworkBackHidesAndStopsTheCountdown) {
  go_offline();
  bench.sessions().net_status_changed(session_manager::NETWORK_ONLINE);
  EXPECT_TRUE(pump_until([&] { return line().empty(); }));
  bench.advance(5000);
  EXPECT_EQ(line(), "");
}

TEST_F(Notifier, DashboardShowsSignalAndBattery) {
  signal(TeCore::Svc::MOBILE_STATUS, TeCore::Mdl::mobile_status{45, 80});
  EXPECT_EQ(level("battery"), 45);
  EXPECT_EQ(level("signal"), 80);
  EXPECT_FALSE(bench.find("#dashboard input[name=battery]").has_attribute("charging"));
  signal(TeCore::Svc::MOBILE_STATUS, TeCore::Mdl::mobile_status{101, 60});
  EXPECT_TRUE(bench.find("#dashboard input[name=battery]").has_attribute("charging"));
  EXPECT_EQ(level("battery"), 45);  // the last level stays
  signal(TeCore::Svc::MOBILE_STATUS, TeCore::Mdl::mobile_status{100, 60});
  EXPECT_FALSE(bench.find("#dashboard input[name=battery]").has_attribute("charging"));
  EXPECT_EQ(level("battery"), 100);
}

// What the core knows of the phone shows as soon as the page is there, not
// only at the phone's next report.
TEST_F(Notifier, DashboardShowsTheKnownLevelsAsThePageLoads) {
  TeCore::Zrp::ZRPPhoneStatus status;
  status.battery = 40;
  status.signal = 70;
  bench.sessions().mobile_status_changed(status);
  bench.pump();
  ASSERT_TRUE(bench.load_page(PAGE_MAIN));
  bench.pump();
  EXPECT_EQ(level("battery"), 40);
  EXPECT_EQ(level("signal"), 70);
  EXPECT_NEAR(painted_level("battery"), 40, 3);
  EXPECT_NEAR(painted_level("signal"), 70, 3);
}

// An offline phone's levels are unknown: the bars show no level until it is
// back, then the levels it had.
TEST_F(Notifier, DashboardShowsNoLevelsWhileThePhoneIsOffline) {
  TeCore::Zrp::ZRPPhoneStatus status;
  status.battery = 45;
  status.signal = 80;
  bench.sessions().mobile_status_changed(status);
  ASSERT_TRUE(pump_until([&] { return level("signal") == 80; }));
  ASSERT_NEAR(painted_level("signal"), 80, 3);
  bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
  ASSERT_TRUE(pump_until([&] { return bench.sessions().is_mobile_online(); }));
  bench.sessions().mobile_bind_changed(session_manager::BIND_OFFLINE);
  EXPECT_TRUE(pump_until([&] { return painted_level("signal") == 0 && painted_level("battery") == 0; }))
      << "signal " << painted_level("signal") << "%, battery " << painted_level("battery") << "%";
  bench.sessions().mobile_bind_changed(session_manager::BIND_ONLINE);
  EXPECT_TRUE(pump_until([&] { return painted_level("signal") > 0; }));
  EXPECT_NEAR(painted_level("signal"), 80, 3);
  EXPECT_NEAR(painted_level("battery"), 45, 3);
}

}  // namespace
}  // namespace TeGui::testing
