#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/gtk/gtk_loop.h"
#include "engine/host/window_host.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;

namespace engine::host {

// Each window a GtkWindow holding one drawing area that lays out, paints and
// feeds input to the window's page: mouse and wheel aimed by hit testing,
// keys as virtual-key codes, characters from the input method (its pre-edit
// handed to the focused editor), the cursor the element under the mouse
// asks for. Runs on GTK's X11 backend (see `force_x11_backend`).
class GtkWindowHost : public WindowHost {
 public:
  GtkWindowHost(GtkLoop& loop, const dom::Resources& resources,
                events::BehaviorRegistry& registry = events::BehaviorRegistry::global());
  ~GtkWindowHost() override;

  layout::Rect work_area(WindowId window) const override;
  layout::Point client_origin(WindowId window) const override;
  layout::Rect outer_rect(WindowId window) const override;
  // The urgency hint; cleared when the window gets the focus.
  void flash(WindowId window) override;

  GtkWidget* gtk_window(WindowId window) const;
  GtkWidget* drawing_area(WindowId window) const;
  GtkIMContext* input_method(WindowId window) const;
  // How many times the window's content was painted.
  std::size_t paint_count(WindowId window) const;
  // The name of the cursor shown over the window's page ("default", "pointer", "text").
  std::string cursor(WindowId window) const;
  // The popup windows showing the page's popups that do not fit in the window.
  std::vector<GtkWidget*> popup_windows(WindowId window) const;
  // The text the input method is composing in the window, "" when none.
  std::string preedit(WindowId window) const;

  struct Native;

 protected:
  void platform_create(WindowId window, const Record& record) override;
  void platform_destroy(WindowId window) override;
  void platform_show(WindowId window, ShowState state, bool activate) override;
  void platform_set_title(WindowId window, const std::string& title) override;
  void platform_move(WindowId window, layout::Rect rect) override;
  void platform_set_min_track(WindowId window, layout::Size size) override;

 private:
  friend struct NativeEvents;
  const Native* native(WindowId window) const;

  std::map<WindowId, std::unique_ptr<Native>> natives_;
};

// Chooses GTK's X11 backend before GTK starts (windows place themselves,
// which Wayland does not allow; under Wayland this runs through Xwayland),
// then initialises GTK without OpenGL (unless GDK_GL says otherwise). False
// when no display can be opened.
bool init_gtk_on_x11();

}  // namespace engine::host
