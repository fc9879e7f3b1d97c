// What the user is told, end to end in process: the real sign-in over TLS to
// the simulator, its phone going offline, reporting battery and signal and
// receiving spam, the simulator going away and coming back, and a proxy
// chosen in the settings window carrying the next sign-in; a status notifier
// host on a private session bus seeing the same through the bus. The main view
// lives in a headless frame and the tray hears the session signals as the
// main frame passes them on.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/tray_wnd.h"
#include "base/core_links.h"
#include "base/program_resources.h"
#include "base/window_messages.h"
#include "devservice/demo_phone.h"
#include "devservice/testing/tiny_proxy.h"
#include "engine/controls/controls.h"
#include "engine/controls/message_box.h"
#include "engine/css/selection.h"
#include "engine/css/style_engine.h"
#include "engine/host/fallback_tray_icon.h"
#include "engine/host/gtk/status_notifier_icon.h"
#include "engine/host/headless_window_host.h"
#include "engine/page/page_view.h"
#include "engine/testing/desktop_recorders.h"
#include "engine/testing/scripted_message_boxes.h"
#include "main/main_view.h"
#include "notifier_watcher.h"
#include "private_session_bus.h"
#include "road_fixture.h"
#include "signin/sign_in_slot.h"
#include "tecore/session/actions.h"
#include "testing/gui_bench.h"
#include "views/page_ids.h"

namespace TeGui::testing {
namespace {

using session_manager = TeCore::Svc::session_manager;

class StatusRoad : public road_fixture {
 protected:
  ~StatusRoad() override { tray_signals.disconnect(); }

  void start() {
    open_main_view();
    // The main frame hands every session signal to the tray.
    tray.create(frame);
    tray_signals = bench.signals().session_changed.connect(
        [this](int action, boost::any value) { tray.update_state(action, value); });
    bench.pump();
  }

  std::string line() {
    auto bar = find("#notifier");
    return bar.is_valid() && engine::css::style_value(bar, "visibility").value_or("") == "visible"
               ? bar.text()
               : std::string();
  }
  std::int64_t level(std::string_view name) {
    auto input = find(std::string("#dashboard input[name=") + std::string(name) + "]");
    auto value = engine::controls::get_value(input);
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : -1;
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
  void click(engine::page::PageView& on, engine::dom::Element target) {
    on.mouse(engine::events::kMouseDown, target);
    on.mouse(engine::events::kMouseUp, target);
    bench.pump();
  }
  void click(std::string_view selector) { click(page(), find(selector)); }
  // Signs the demo account in from page 1000 and waits for the main page.
  void sign_in() {
    type("#text-phone", "demo");
    type("#text-password", "demo123");
    click("#btn-login");
    ASSERT_TRUE(settle([this] { return page_id() == PAGE_MAIN; }));
  }
  kilvo::dev::Phone& phone() { return road.phone(u"demo"); }

  engine::testing::RecordingTray icon;
  tray_wnd tray{icon, bench.loop()};
  boost::signals2::scoped_connection tray_signals;
};

TEST_F(StatusRoad, TheTrayAndTheBarFollowTheSessionAndThePhone) {
  start();
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 离线");
  EXPECT_TRUE(icon.right_click()[2].grayed);  // "登出" while signed out
  sign_in();
  EXPECT_NE(std::find(icon.icons_shown().begin(), icon.icons_shown().end(), tray_wnd::icon_url(8193)),
            icon.icons_shown().end());  // animated while signing in
  EXPECT_TRUE(settle([this] { return icon.icon() == tray_wnd::icon_url(106); }))
      << "waited for the online icon";
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 在线\n手机: 在线");
  EXPECT_FALSE(icon.right_click()[2].grayed);
  EXPECT_NE(line(), "手机连接已断开...请点这里");

  phone().go_offline();
  // A load of the list may pass over the line; the bar comes back to it.
  ASSERT_TRUE(settle([this] { return line() == "手机连接已断开...请点这里"; }))
      << "waited for the phone-offline line; the bar says: " << line();
  EXPECT_EQ(icon.icon(), tray_wnd::icon_url(107));
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 在线\n手机: 离线");

  phone().go_online();
  ASSERT_TRUE(settle([this] { return line().empty(); })) << "waited for the bar to hide; it says: " << line();
  EXPECT_EQ(icon.icon(), tray_wnd::icon_url(106));
}

TEST_F(StatusRoad, BatteryAndSignalReachTheDashboard) {
  start();
  sign_in();
  phone().report_status(45, 80);
  ASSERT_TRUE(settle([this] { return level("battery") == 45 && level("signal") == 80; }));
  EXPECT_FALSE(find("#dashboard input[name=battery]").has_attribute("charging"));
}

TEST_F(StatusRoad, SpamFromThePhoneShowsTheToast) {
  start();
  sign_in();
  phone().receive_spam_sms(u"+8610658888", u"恭喜中奖");
  ASSERT_TRUE(settle([this] { return view->toast().shown_count() == 1; }));
  EXPECT_EQ(view->toast().last_message().number, u"+8610658888");
  EXPECT_TRUE(windows.is_visible(view->toast().window()));
  auto sender = engine::css::select_first(windows.page(view->toast().window())->root(), "#toast-body > span");
  EXPECT_EQ(sender.text(), "+8610658888");
}

// The demo's simulated phone, as the run command starts it, classes some of
// its messages as spam: here every one.
TEST_F(StatusRoad, TheDemoPhonesSpamShowsTheToast) {
  start();
  sign_in();
  kilvo::dev::DemoPhoneOptions options;
  options.message_gap_min = options.message_gap_max = std::chrono::milliseconds(50);
  options.spam_one_in = 1;
  options.status_period = std::chrono::hours(1);
  kilvo::dev::DemoPhone demo(road, bench.core().model(), u"demo", options);
  ASSERT_TRUE(settle([this] { return view->toast().shown_count() > 0; }));
  EXPECT_TRUE(windows.is_visible(view->toast().window()));
  EXPECT_FALSE(view->toast().last_message().number.empty());
}

// The simulator goes away: the push channel's loss arms the core's wait,
// the bar counts it down on the bench's clock, and the sign-in at its end
// reaches the simulator that came back.
TEST_F(StatusRoad, ALostServiceCountsDownAndReconnectsWhenItComesBack) {
  start();
  sign_in();
  bench.core().stop_service();
  ASSERT_TRUE(settle([this] {
    return find("#notifier #retry_time").is_valid() && bench.core().reconnect_clock().waiting() == 1;
  }));
  const unsigned delay = bench.sessions().get_delay();
  EXPECT_EQ(line(), "与服务器连接中断. Kilvo在 " + std::to_string(delay) + " 秒后重连. 立即登陆");
  EXPECT_EQ(bench.sessions().login_state(), session_manager::LOGGED_OUT);
  EXPECT_EQ(icon.icon(), tray_wnd::icon_url(104));  // signed out while it waits
  bench.advance(1000);
  EXPECT_EQ(find("#notifier #retry_time").text(), std::to_string(delay - 1));

  bench.core().restart_service();
  bench.advance(static_cast<int>(delay - 1) * 1000);
  ASSERT_TRUE(settle([this] { return bench.sessions().login_state() == session_manager::LOGGED_IN; }));
  EXPECT_TRUE(settle([this] { return line().empty(); }));
  EXPECT_TRUE(settle([this] { return icon.icon() == tray_wnd::icon_url(106); }));
  EXPECT_EQ(page_id(), PAGE_MAIN);
}

TEST_F(StatusRoad, AProxyChosenInTheSettingsCarriesTheNextSignIn) {
  if (kilvo::dev::testing::TinyProxy::program().empty()) GTEST_SKIP() << "tinyproxy is not installed";
  kilvo::dev::testing::TinyProxy proxy({"", "", {}});
  start();
  view->show_settings();
  bench.pump();
  engine::page::PageView& settings = *windows.page(view->settings().window());
  auto field = [&](std::string_view selector) {
    return engine::css::select_first(settings.root(), selector);
  };
  click(settings, field("#f-use-proxy"));
  engine::controls::set_value(field("#f-proxy-host"), std::string("127.0.0.1"));
  engine::controls::set_value(field("#f-proxy-port"), std::to_string(proxy.port()));
  click(settings, field("button[btnid=51]"));
  ASSERT_FALSE(view->settings().exists());

  sign_in();
  const std::string log = proxy.log();
  EXPECT_NE(log.find("CONNECT"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(bench.core().service().tls_port())), std::string::npos) << log;
}

// The program's tray image as a host receives it: ARGB in network order.
NotifierWatcher::Pixmap tray_pixmap(int icon) {
  const std::string* png = program_resources().resolve(tray_wnd::icon_url(icon));
  NotifierWatcher::Pixmap pixmap;
  if (!png) return pixmap;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* image = gdk_pixbuf_add_alpha(gdk_pixbuf_loader_get_pixbuf(loader), FALSE, 0, 0, 0);
  pixmap.width = gdk_pixbuf_get_width(image);
  pixmap.height = gdk_pixbuf_get_height(image);
  for (int y = 0; y < pixmap.height; ++y) {
    const guchar* row = gdk_pixbuf_read_pixels(image) + y * gdk_pixbuf_get_rowstride(image);
    for (int x = 0; x < pixmap.width; ++x)
      pixmap.argb.insert(pixmap.argb.end(), {row[x * 4 + 3], row[x * 4], row[x * 4 + 1], row[x * 4 + 2]});
  }
  g_object_unref(image);
  g_object_unref(loader);
  return pixmap;
}

// The tray as the program makes it, a status notifier item preferred to an
// XEmbed icon (here the recording one, with no notification area), and a
// watcher and host written for the test on a bus of the test's own.
class NotifierRoad : public StatusRoad {
 protected:
  NotifierRoad() {
    no_xembed_area.set_area_present(false);
    target = bench.loop().create_window([this](const engine::loop::Message& m) -> std::intptr_t {
      if (m.message == WM_TRAY_SHOWN) shown_heard.push_back(m.wparam != 0);
      if (m.message != WM_COMMAND) return 0;
      commands.push_back(static_cast<unsigned>(m.wparam));
      if (m.wparam == ID_SIGN_OUT) bench.sessions().logoff();  // as the main frame does
      return 0;
    });
  }
  ~NotifierRoad() override {
    notifier_signals.disconnect();
    notifier_tray.close();
    bench.loop().destroy_window(target);
    if (item_bus) g_object_unref(item_bus);
  }

  void start_notifier() {
    start();
    notifier_tray.create(target);
    notifier_signals = bench.signals().session_changed.connect(
        [this](int action, boost::any value) { notifier_tray.update_state(action, value); });
  }
  // The fixture's settle, with the bus's replies and calls run as well.
  bool settle_bus(const std::function<bool()>& done) {
    return settle([&] {
      NotifierWatcher::pump();
      return done();
    });
  }
  std::string name() const { return notifier_icon.bus_name(); }
  // Waits for the host to read this icon and tooltip; says what it read last.
  ::testing::AssertionResult shows(int icon, const NotifierWatcher::Tooltip& tooltip) {
    NotifierWatcher::Tooltip read;
    bool icon_read = false;
    if (settle_bus([&] {
          read = watcher->tooltip(name());
          icon_read = watcher->pixmap(name()) == tray_pixmap(icon);
          return read == tooltip && icon_read;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the host read the tooltip \"" << read << "\" and "
                                         << (icon_read ? "" : "not ") << "icon " << icon;
  }

  PrivateSessionBus bus;
  GDBusConnection* item_bus = bus.connect();
  std::unique_ptr<NotifierWatcher> watcher;
  engine::host::StatusNotifierIcon notifier_icon{program_resources(), "Kilvo", item_bus};
  engine::testing::RecordingTray no_xembed_area;
  engine::host::FallbackTrayIcon chosen{notifier_icon, no_xembed_area};
  tray_wnd notifier_tray{chosen, bench.loop()};
  boost::signals2::scoped_connection notifier_signals;
  engine::loop::WindowId target = 0;
  std::vector<unsigned> commands;
  std::vector<bool> shown_heard;
};

TEST_F(NotifierRoad, AHostSeesTheIconFollowTheSessionAndItsMenuRunsCommands) {
  ASSERT_NE(item_bus, nullptr) << "the private session bus did not start";
  start_notifier();
  ASSERT_TRUE(notifier_tray.installed());
  EXPECT_FALSE(notifier_tray.shown()) << "no watcher, no XEmbed area: nothing shows the icon";

  watcher = std::make_unique<NotifierWatcher>(bus.connect());
  ASSERT_TRUE(watcher->owning());
  ASSERT_TRUE(settle_bus([&] { return watcher->items() == std::vector<std::string>{name()}; }))
      << "waited for the item to register";
  EXPECT_FALSE(notifier_tray.shown()) << "a watcher without a host shows nothing";
  watcher->set_host(true);
  ASSERT_TRUE(settle_bus([&] { return notifier_tray.shown(); })) << "waited for the host to count";
  EXPECT_FALSE(chosen.using_fallback());
  EXPECT_TRUE(settle_bus([&] { return shown_heard == std::vector<bool>{true}; }));

  EXPECT_TRUE(shows(104, {"Kilvo", "状态: 离线"})) << "waited for the offline icon";
  using Entry = NotifierWatcher::MenuEntry;
  const std::vector<Entry> signed_out_menu = {{1, "打开主窗口", true}, {2, "", true}, {3, "登出", false},
                                              {4, "关于", true},       {5, "", true}, {6, "退出", true}};
  EXPECT_EQ(watcher->menu(name()), signed_out_menu);

  sign_in();
  EXPECT_TRUE(shows(106, {"Kilvo", "状态: 在线\n手机: 在线"})) << "waited for the online icon";
  EXPECT_TRUE(watcher->menu(name())[2].enabled) << "登出 once signed in";
  phone().go_offline();
  EXPECT_TRUE(shows(107, {"Kilvo", "状态: 在线\n手机: 离线"})) << "waited for the phone-offline icon";
  phone().go_online();
  EXPECT_TRUE(shows(106, {"Kilvo", "状态: 在线\n手机: 在线"})) << "waited for the phone to come back";

  // The host's clicks: "登出", then activation (the double click), then "退出".
  ASSERT_TRUE(watcher->click(name(), 3));
  EXPECT_TRUE(shows(104, {"Kilvo", "状态: 离线"})) << "waited for the sign-out";
  // The icon turns offline while signing out; "登出" grays once signed out.
  EXPECT_TRUE(settle_bus([&] { return watcher->menu(name()) == signed_out_menu; }))
      << "waited for 登出 to gray; the menu: " << ::testing::PrintToString(watcher->menu(name()));
  ASSERT_TRUE(watcher->click(name(), 3));  // grayed now: nothing
  ASSERT_TRUE(watcher->activate(name()));
  ASSERT_TRUE(watcher->click(name(), 6));
  EXPECT_TRUE(settle_bus([&] { return commands.size() >= 3; }));
  EXPECT_EQ(commands, (std::vector<unsigned>{ID_SIGN_OUT, ID_OPEN_MAIN, ID_EXIT}));

  // The panel ends: no icon shows, and the frame is told.
  watcher->leave();
  EXPECT_TRUE(settle_bus([&] { return !notifier_tray.shown(); })) << "waited for the watcher to go";
  EXPECT_TRUE(chosen.using_fallback());
  EXPECT_TRUE(settle_bus([&] { return shown_heard == std::vector<bool>{true, false}; }));
}

}  // namespace
}  // namespace TeGui::testing
