#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/host/gtk/gtk_window_host.h"
#include "host/gtk/gtk_popup_windows.h"

namespace engine::host {

// The GTK side of one window; signal handlers reach the host through it.
struct GtkWindowHost::Native {
  GtkWindowHost* host = nullptr;
  WindowId id = 0;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;
  std::string preedit;
  std::string cursor_name = "default";
  bool transparent = false;
  layout::Rect outer;  // the rectangle asked for: the frame's, not the client's
  // The frame as last seen while mapped; a hidden window keeps it.
  std::optional<layout::Rect> framed;
  int change_listener = 0;
  std::size_t paints = 0;
  std::unique_ptr<GtkPopupWindows> popups;  // the page's popups that stand outside the window
};

// Connects the drawing area's and the window's signals (gtk_input.cpp).
struct NativeEvents {
  static void connect(GtkWindowHost::Native& native);
  static void focus_changed(GtkWindowHost::Native& native, bool active) {
    native.host->focus_changed(native.id, active);
  }
  static void resized(GtkWindowHost::Native& native, layout::Size size);
  static void moved(GtkWindowHost::Native& native, layout::Point position);
  static void close_box(GtkWindowHost::Native& native) { native.host->close(native.id); }
};

// The outer frame of a mapped window on the screen; nothing while it is
// not mapped (a withdrawn window has no frame).
std::optional<layout::Rect> mapped_frame(GtkWidget* window);

// The virtual-key code of a GDK key, 0 for keys the engine has no code for.
unsigned virtual_key_of(unsigned keyval);
// KeyModifier bits of a GDK modifier state.
unsigned modifiers_of(unsigned state);

}  // namespace engine::host
