#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/resources.h"
#include "engine/events/behavior.h"
#include "engine/layout/geometry.h"
#include "engine/loop/message_loop.h"

namespace engine::page {
class PageView;
}

namespace engine::host {

using loop::WindowId;

// Window messages the host sends to a window's procedure, numbered as the
// program's window code expects them.
constexpr unsigned kCreateMessage = 0x0001;
constexpr unsigned kDestroyMessage = 0x0002;
constexpr unsigned kSizeMessage = 0x0005;      // lparam: width | height << 16
constexpr unsigned kActivateMessage = 0x0006;  // wparam: 1 active, 0 inactive
constexpr unsigned kShowMessage = 0x0018;      // wparam: 1 shown, 0 hidden
// A procedure that answers kCloseMessage with this keeps its window (it may hide it instead).
constexpr std::intptr_t kKeepWindow = 1;

inline std::intptr_t pack_size(layout::Size size) {
  return static_cast<std::intptr_t>((size.width & 0xffff) | ((size.height & 0xffff) << 16));
}

enum class ShowState { hidden, normal, minimized, shown_no_activate };

// How a window looks to the window manager. A page window has the defaults;
// the toast is a transparent, undecorated, always-on-top popup without a
// taskbar entry.
struct WindowStyle {
  bool decorated = true;
  bool in_taskbar = true;
  bool topmost = false;
  bool transparent = false;
  bool modal = false;   // the owner takes no input while it is up
  bool dialog = false;  // a close box only (no minimise or maximise), a fixed size
};

struct WindowParams {
  WindowId owner = 0;  // destroyed with its owner, kept above it
  std::string title;
  layout::Rect rect;       // outer position and size, screen coordinates
  layout::Size min_track;  // the smallest size the user may drag it to
  WindowStyle style;
  std::string icon;  // "res:name.png": the icon the desktop shows for it, if any
  // Where the window's page finds the behaviors its style names; null for
  // the host's registry. A window that shows documents from outside the
  // program gives a registry that holds only what such documents may bind.
  // It must outlive the window.
  events::BehaviorRegistry* registry = nullptr;
};

// The windows of the program: each one a message-loop window with a page
// view of its own, an owner, a title, a rectangle, a minimum tracking size
// and a show state. The bookkeeping lives here; a platform (GTK, or nothing
// in tests) mirrors it through the `platform_*` hooks and reports the user's
// resizes back through `client_resized`. GUI thread only.
class WindowHost {
 public:
  WindowHost(loop::MessageLoop& loop, const dom::Resources& resources,
             events::BehaviorRegistry& registry = events::BehaviorRegistry::global());
  virtual ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  loop::MessageLoop& message_loop() const { return loop_; }

  // Creates the window hidden and sends it kCreateMessage; the procedure may
  // be empty. 0 when the owner is given but gone.
  WindowId create(const WindowParams& params, loop::WindowProc proc = {});
  // Destroys the owned windows first (newest first), then the window: its
  // procedure hears kDestroyMessage, its page unloads, its timers stop and
  // posts to it are dropped from then on.
  void destroy(WindowId window);
  bool exists(WindowId window) const { return windows_.count(window) != 0; }
  // Sends kCloseMessage. A close, sent or posted, destroys the window
  // unless its procedure answers kKeepWindow.
  void close(WindowId window);

  void show(WindowId window, ShowState state);
  ShowState show_state(WindowId window) const;
  bool is_visible(WindowId window) const;
  // Shows the window if hidden or minimised, raises it and gives it the focus.
  void activate(WindowId window);
  WindowId active_window() const { return active_; }

  void set_title(WindowId window, const std::string& title);
  std::string title(WindowId window) const;
  WindowId owner(WindowId window) const;
  std::vector<WindowId> owned_windows(WindowId window) const;

  // Moves and sizes the window; a size below the minimum tracking size is
  // raised to it.
  void move(WindowId window, layout::Rect rect);
  layout::Rect rect(WindowId window) const;
  void set_min_track_size(WindowId window, layout::Size size);
  layout::Size min_track_size(WindowId window) const;
  // The window's outer frame on the screen, the window manager's frame
  // included: the rectangle to store and to create it at next time. The
  // host's own rectangle until the platform knows the frame.
  virtual layout::Rect outer_rect(WindowId window) const { return rect(window); }
  // The work area of the monitor the window is on (the primary one for 0).
  virtual layout::Rect work_area(WindowId window) const = 0;
  // Where the window's client area starts on the screen; the frame's
  // position until the platform knows better.
  virtual layout::Point client_origin(WindowId window) const;

  // The window's page: laid out at the client size, painted and fed input
  // by the platform. Null for a gone window.
  page::PageView* page(WindowId window) const;
  // The window that holds `page`; 0 for a page of no window of this host.
  WindowId window_of(const page::PageView* page) const;

  // Asks the user's attention for a window that is not in front.
  virtual void flash(WindowId window) = 0;

 protected:
  struct Record {
    WindowParams params;
    ShowState state = ShowState::hidden;
    std::unique_ptr<page::PageView> page;
  };
  const Record* record(WindowId window) const;
  const dom::Resources& resources() const { return resources_; }

  // The platform's side of each change; the record already holds the new value.
  virtual void platform_create(WindowId window, const Record& record) = 0;
  virtual void platform_destroy(WindowId window) = 0;
  virtual void platform_show(WindowId window, ShowState state, bool activate) = 0;
  virtual void platform_set_title(WindowId window, const std::string& title) = 0;
  virtual void platform_move(WindowId window, layout::Rect rect) = 0;
  virtual void platform_set_min_track(WindowId window, layout::Size size) = 0;

  // The platform reports the client area's new size (the user resized the
  // window, or a move took effect): the page lays out at it and the
  // procedure hears kSizeMessage.
  void client_resized(WindowId window, layout::Size client);
  // The platform reports where the window manager put the window.
  void client_moved(WindowId window, layout::Point position);
  // The platform reports that a window gained or lost the focus.
  void focus_changed(WindowId window, bool active);

 private:
  Record* find(WindowId window);
  void set_state(WindowId window, ShowState state, bool activate);

  loop::MessageLoop& loop_;
  const dom::Resources& resources_;
  events::BehaviorRegistry& registry_;
  std::map<WindowId, Record> windows_;
  std::vector<WindowId> order_;  // creation order, for destroying owned windows newest first
  WindowId active_ = 0;
};

}  // namespace engine::host
