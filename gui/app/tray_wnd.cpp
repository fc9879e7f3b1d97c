/*
 * Turns session actions into a tray icon and tooltip, and passes the icon's clicks and menu
 * choices to the window given to create. A window of its own receives the timer that steps the
 * signing-in animation. Each change of icon goes through set_icon, which needs an installed icon,
 * so session actions that come before create or after close change nothing on screen.
 */
#include "app/tray_wnd.h"

#include "base/core_links.h"
#include "base/string_table.h"
#include "base/window_messages.h"
#include "tecore/session/actions.h"
#include "tecore/util/utf.h"

namespace TeGui {

using engine::host::MenuItem;
using TeCore::Svc::session_manager;

namespace {

constexpr int kIconOffline = 104;
constexpr int kIconPhoneOnline = 106;
constexpr int kIconPhoneOffline = 107;

}  // namespace

tray_wnd::tray_wnd(engine::host::TrayIcon& icon, engine::loop::MessageLoop& loop)
    : icon_(icon), loop_(loop) {}

tray_wnd::~tray_wnd() { close(); }

std::string tray_wnd::icon_url(int icon) { return "res:tray_" + std::to_string(icon) + ".png"; }

void tray_wnd::create(engine::loop::WindowId menu_target) {
  // Stored before the install, whose callbacks read it.
  menu_target_ = menu_target;
  window_ = loop_.create_window([this](const engine::loop::Message& message) { return proc(message); });
  installed_ = icon_.install({[this] { command(ID_OPEN_MAIN); }, [this] { return prepare_menu(); },
                              [this](unsigned id) { command(id); },
                              [this](bool shown) {
                                if (menu_target_ != 0)
                                  loop_.post({menu_target_, WM_TRAY_SHOWN, shown ? 1u : 0u, 0});
                              }});
  if (installed_) set_icon(kIconOffline, IDS_TRAY_OFFLINE);
}

void tray_wnd::close() {
  if (window_ != 0) {
    loop_.destroy_window(window_);  // its timers go with it
    // Zero marks the window as gone; start_animation and stop_animation then leave the timer
    // alone, and a second close skips this step.
    window_ = 0;
  }
  if (installed_) icon_.remove();
  installed_ = false;
}

std::intptr_t tray_wnd::proc(const engine::loop::Message& message) {
  if (message.message == engine::loop::kTimerMessage && message.wparam == kAnimationTimer) animation_step();
  return 0;
}

void tray_wnd::command(unsigned id) {
  if (menu_target_ != 0) loop_.send({menu_target_, WM_COMMAND, id, 0});
}

// A modification before the icon exists, or after it failed, does nothing.
void tray_wnd::set_icon(int icon, int tooltip) {
  if (installed_) icon_.set_icon(icon_url(icon), TeCore::utf16_to_utf8(load_string(tooltip)));
}

void tray_wnd::show_phone_state() {
  if (core().sessions->is_mobile_online())
    set_icon(kIconPhoneOnline, IDS_TRAY_PHONE_ONLINE);
  else
    set_icon(kIconPhoneOffline, IDS_TRAY_PHONE_OFFLINE);
}

void tray_wnd::update_state(int action, const boost::any& value) {
  switch (action) {
    case TeCore::Svc::LOGIN_FAILED:
      // The timer has to stop first, or its next step would replace the offline icon with an
      // animation frame.
      stop_animation();
      set_icon(kIconOffline, IDS_TRAY_OFFLINE);
      break;
    case TeCore::Svc::LOGIN_STATE_CHANGED: {
      // The pointer form of any_cast gives null for a value of another type instead of throwing,
      // and such a signal is ignored.
      const auto* state = boost::any_cast<session_manager::LOGIN_STATE>(&value);
      if (!state) break;
      if (*state == session_manager::LOGGING_IN) {
        start_animation();
        break;
      }
      stop_animation();
      // Only LOGGED_IN asks for the phone's state; the states other than this and LOGGING_IN show
      // the offline icon.
      if (*state == session_manager::LOGGED_IN)
        show_phone_state();
      else
        set_icon(kIconOffline, IDS_TRAY_OFFLINE);
      break;
    }
    case TeCore::Svc::MOBILE_BIND_CHANGED:
      show_phone_state();
      break;
    default:
      break;
  }
}

// Nothing ever names the animation's tooltip: it says "signing in".
void tray_wnd::start_animation() {
  // Begins at the second frame, 8193, so the long pause on the first frame comes only once a round
  // is complete.
  current_frame_ = kFirstFrame + 1;
  set_icon(current_frame_, IDS_TRAY_SIGNING_IN);
  if (window_ != 0) loop_.set_timer(window_, kAnimationTimer, kFramePeriodMs);
}

void tray_wnd::stop_animation() {
  if (window_ != 0) loop_.kill_timer(window_, kAnimationTimer);
}

void tray_wnd::animation_step() {
  // After the last frame the counter goes to 8191, and the increment below makes it 8192, which
  // stays for 500 ms. The next step finds 8192 and sets the period back to 100 ms. One round is 11
  // frames of 100 ms and one of 500 ms, 1600 ms in all.
  if (current_frame_ == kLastFrame) {
    current_frame_ = kFirstFrame - 1;
    loop_.set_timer(window_, kAnimationTimer, kPausePeriodMs);
  } else if (current_frame_ == kFirstFrame) {
    loop_.set_timer(window_, kAnimationTimer, kFramePeriodMs);
  }
  ++current_frame_;
  set_icon(current_frame_, IDS_TRAY_SIGNING_IN);
}

std::vector<MenuItem> tray_wnd::prepare_menu() const {
  const auto text = [](int id) { return TeCore::utf16_to_utf8(load_string(id)); };
  std::vector<MenuItem> menu = {
      {ID_OPEN_MAIN, text(IDS_TRAY_MENU_OPEN_MAIN), false, false, true},
      {0, "", true},
      {ID_SIGN_OUT, text(IDS_TRAY_MENU_SIGN_OUT)},
      {ID_ABOUT, text(IDS_TRAY_MENU_ABOUT)},
      {0, "", true},
      {ID_EXIT, text(IDS_TRAY_MENU_EXIT)},
  };
  // Index 2 is the sign-out entry, counting the separator before it; adding or moving entries
  // above it must change this number too.
  if (core().sessions->login_state() == session_manager::LOGGED_OUT) menu[2].grayed = true;
  return menu;
}

}  // namespace TeGui
