// The tray icon: what it shows for each session state, the signing-in
// animation's timing, and the menu and double click reaching the frame.
#include "app/tray_wnd.h"

#include <gtest/gtest.h>

#include "base/window_messages.h"
#include "engine/testing/desktop_recorders.h"
#include "tecore/session/actions.h"
#include "testing/gui_bench.h"

namespace TeGui {
namespace {

using sm = TeCore::Svc::session_manager;

class TrayWnd : public ::testing::Test {
 protected:
  TrayWnd() {
    target = bench.loop().create_window([this](const engine::loop::Message& m) -> std::intptr_t {
      if (m.message == WM_COMMAND) commands.push_back(static_cast<unsigned>(m.wparam));
      return 0;
    });
    tray.create(target);
  }
  ~TrayWnd() override { bench.loop().destroy_window(target); }
  void login_state(sm::LOGIN_STATE state) { tray.update_state(TeCore::Svc::LOGIN_STATE_CHANGED, state); }

  testing::GuiBench bench;
  engine::testing::RecordingTray icon;
  tray_wnd tray{icon, bench.loop()};
  engine::loop::WindowId target = 0;
  std::vector<unsigned> commands;
};

TEST_F(TrayWnd, ShowsTheSessionAndThePhone) {
  EXPECT_EQ(icon.icon(), "res:tray_104.png");
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 离线");

  login_state(sm::LOGGING_IN);
  EXPECT_EQ(icon.icon(), "res:tray_8193.png");
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 登录中...");

  bench.sessions().mobile_bind_changed(sm::BIND_ONLINE);
  login_state(sm::LOGGED_IN);
  EXPECT_EQ(icon.icon(), "res:tray_106.png");
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 在线\n手机: 在线");
  std::size_t shown = icon.icons_shown().size();
  bench.advance(1000);
  EXPECT_EQ(icon.icons_shown().size(), shown);  // the animation stopped

  bench.sessions().mobile_bind_changed(sm::BIND_OFFLINE);
  tray.update_state(TeCore::Svc::MOBILE_BIND_CHANGED, sm::BIND_OFFLINE);
  EXPECT_EQ(icon.icon(), "res:tray_107.png");
  EXPECT_EQ(icon.tooltip(), "Kilvo\n状态: 在线\n手机: 离线");

  login_state(sm::LOGGING_IN);
  tray.update_state(TeCore::Svc::LOGIN_FAILED, 0);
  EXPECT_EQ(icon.icon(), "res:tray_104.png");
  shown = icon.icons_shown().size();
  bench.advance(1000);
  EXPECT_EQ(icon.icons_shown().size(), shown);

  tray.update_state(TeCore::Svc::BIND_CHANGED, 0);  // not the tray's
  EXPECT_EQ(icon.icons_shown().size(), shown);
}

TEST_F(TrayWnd, SigningInAnimatesFramesThenPausesOnTheFirst) {
  login_state(sm::LOGGING_IN);
  for (int i = 0; i < 10; ++i) bench.advance(100);
  EXPECT_EQ(icon.icon(), "res:tray_8203.png");
  bench.advance(100);
  EXPECT_EQ(icon.icon(), "res:tray_8192.png");
  bench.advance(400);
  EXPECT_EQ(icon.icon(), "res:tray_8192.png");  // held for 500 ms
  bench.advance(100);
  EXPECT_EQ(icon.icon(), "res:tray_8193.png");
  bench.advance(100);
  EXPECT_EQ(icon.icon(), "res:tray_8194.png");
}

TEST_F(TrayWnd, MenuAndDoubleClickReachTheFrame) {
  using engine::host::MenuItem;
  std::vector<MenuItem> expected = {
      {ID_OPEN_MAIN, "打开主窗口", false, false, true},
      {0, "", true},
      {ID_SIGN_OUT, "登出", false, true},
      {ID_ABOUT, "关于"},
      {0, "", true},
      {ID_EXIT, "退出"},
  };
  EXPECT_EQ(icon.right_click(), expected);
  icon.choose(ID_SIGN_OUT);  // grayed while signed out
  icon.choose(ID_ABOUT);
  icon.double_click();
  EXPECT_EQ(commands, (std::vector<unsigned>{ID_ABOUT, ID_OPEN_MAIN}));

  tray.close();
  EXPECT_FALSE(icon.installed());
  login_state(sm::LOGGING_IN);  // after the icon went: nothing
  EXPECT_EQ(icon.icon(), "res:tray_104.png");
}

}  // namespace
}  // namespace TeGui
