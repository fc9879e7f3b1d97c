#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout/geometry.h"

namespace engine::host {

// One line of a popup menu; a separator has no id or text.
struct MenuItem {
  unsigned id = 0;
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool is_default = false;  // shown in bold
  bool operator==(const MenuItem&) const = default;
};

// The program's icon in the desktop's notification area. The icon is one of
// the program's images ("res:name.png"); an animation is the caller showing
// one frame after another. A right click asks for the menu and shows it; a
// left double click (or a status notifier host's activation, its click) and
// a chosen menu item reach the handlers.
//
// Many desktops show no such icon at all, and a notification area may come
// and go while the program runs: shown() tells whether one shows the icon
// now, and `shown_changed` hears each change, so that the program never hides
// its only window where nothing could bring it back.
class TrayIcon {
 public:
  struct Handlers {
    std::function<void()> double_click;
    std::function<std::vector<MenuItem>()> menu;
    std::function<void(unsigned id)> command;
    std::function<void(bool shown)> shown_changed;
  };
  virtual ~TrayIcon() = default;

  // False when no icon could be made; the program runs on.
  virtual bool install(Handlers handlers) = 0;
  // Whether a notification area shows the installed icon now.
  virtual bool shown() const = 0;
  virtual void set_icon(const std::string& image_url, const std::string& tooltip) = 0;
  virtual void remove() = 0;
  // Where the icon is on the screen, where the notification area tells;
  // windows that pop up by themselves keep clear of it.
  virtual std::optional<layout::Rect> screen_area() const { return std::nullopt; }
};

}  // namespace engine::host
