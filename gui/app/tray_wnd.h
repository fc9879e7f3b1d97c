#pragma once
// The program's icon in the notification area: offline, online with the
// phone online or offline, an animation while signing in; a right click
// shows the tray menu (its commands go to the main frame), a double click
// opens the main window.

#include <boost/any.hpp>
#include <string>
#include <vector>

#include "engine/host/tray_icon.h"
#include "engine/loop/message_loop.h"
#include "tecore/session/session_manager.h"

namespace TeGui {

class tray_wnd {
 public:
  static constexpr std::uintptr_t kAnimationTimer = 0x3000;
  static constexpr int kFirstFrame = 8192;
  static constexpr int kLastFrame = 8203;
  static constexpr unsigned kFramePeriodMs = 100;
  static constexpr unsigned kPausePeriodMs = 500;  // the first frame stays longer

  // Reads the session through core().
  tray_wnd(engine::host::TrayIcon& icon, engine::loop::MessageLoop& loop);
  ~tray_wnd();
  tray_wnd(const tray_wnd&) = delete;
  tray_wnd& operator=(const tray_wnd&) = delete;

  // Installs the offline icon; `menu_target` hears the menu's commands.
  void create(engine::loop::WindowId menu_target);
  // Removes the icon.
  void close();
  bool installed() const { return installed_; }
  // Whether a notification area shows the icon now; `menu_target` hears
  // WM_TRAY_SHOWN when that changes.
  bool shown() const { return installed_ && icon_.shown(); }

  // Session actions 33, 34 and 36 change the icon; others do nothing.
  void update_state(int action, const boost::any& value);

  // The tray menu as it is shown now: "登出" grayed while signed out.
  std::vector<engine::host::MenuItem> prepare_menu() const;

  // The image of an icon group, "res:tray_<id>.png".
  static std::string icon_url(int icon);

 private:
  std::intptr_t proc(const engine::loop::Message& message);
  void set_icon(int icon, int tooltip);
  void show_phone_state();
  void start_animation();
  void stop_animation();
  void animation_step();
  void command(unsigned id);

  engine::host::TrayIcon& icon_;
  engine::loop::MessageLoop& loop_;
  engine::loop::WindowId window_ = 0;  // never shown: timers and commands
  engine::loop::WindowId menu_target_ = 0;
  bool installed_ = false;
  int current_frame_ = 0;
};

}  // namespace TeGui
