/*
 * Backs each page window with a GTK window that holds one drawing area, an input method context
 * and the page's outside popups. `platform_create` builds these into a `Native`, wires its events
 * and stores it in `natives_` by window id; the other methods look it up there, and do nothing or
 * fall back to a default when the id is unknown. A change in the page queues a redraw of the area
 * and a sync of the popups. `platform_destroy` undoes this in an order that keeps callbacks from
 * reaching freed objects. GTK has to be started before a window is made, which `init_gtk_on_x11`
 * does.
 */
#include "engine/host/gtk/gtk_window_host.h"

#include <algorithm>
#include <cstdlib>

#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "host/gtk/gtk_images.h"
#include "host/gtk/gtk_native.h"

namespace engine::host {

bool init_gtk_on_x11() {
  if (gdk_display_get_default()) return true;  // once is enough; the backend cannot change after
  // Has to precede the opening of the display, which `gtk_init_check` does below.
  gdk_set_allowed_backends("x11");
  // Pages are painted with cairo alone: without this GDK probes OpenGL when
  // it opens the display, which maps the whole GL driver stack (on a
  // software renderer some 50 MB) into a program that never draws with it.
  g_setenv("GDK_GL", "disable", FALSE);
  // Reports a display that cannot be opened as false, where `gtk_init` would end the program.
  return gtk_init_check(nullptr, nullptr);
}

GtkWindowHost::GtkWindowHost(GtkLoop& loop, const dom::Resources& resources,
                             events::BehaviorRegistry& registry)
    : WindowHost(loop, resources, registry) {}

GtkWindowHost::~GtkWindowHost() {
  // Done here and not left to the base destructor: by then this class's overrides and `natives_`
  // are gone.
  for (WindowId window : owned_windows(0)) destroy(window);
}

const GtkWindowHost::Native* GtkWindowHost::native(WindowId window) const {
  auto it = natives_.find(window);
  return it == natives_.end() ? nullptr : it->second.get();
}

GtkWidget* GtkWindowHost::gtk_window(WindowId window) const {
  const Native* n = native(window);
  return n ? n->window : nullptr;
}

GtkWidget* GtkWindowHost::drawing_area(WindowId window) const {
  const Native* n = native(window);
  return n ? n->area : nullptr;
}

GtkIMContext* GtkWindowHost::input_method(WindowId window) const {
  const Native* n = native(window);
  return n ? n->im : nullptr;
}

std::size_t GtkWindowHost::paint_count(WindowId window) const {
  const Native* n = native(window);
  return n ? n->paints : 0;
}

std::vector<GtkWidget*> GtkWindowHost::popup_windows(WindowId window) const {
  const Native* n = native(window);
  return n ? n->popups->windows() : std::vector<GtkWidget*>{};
}

layout::Point GtkWindowHost::client_origin(WindowId window) const {
  const Native* n = native(window);
  GdkWindow* area = n ? gtk_widget_get_window(n->area) : nullptr;
  // The area has no GDK window until it is realized; the base class answers until then.
  if (!area) return WindowHost::client_origin(window);
  layout::Point origin;
  gdk_window_get_origin(area, &origin.x, &origin.y);
  return origin;
}

std::optional<layout::Rect> mapped_frame(GtkWidget* window) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  // A frame is only meaningful while the window is mapped; before that, and while hidden, callers
  // get nothing and use a stored rectangle.
  if (!gdk || !gtk_widget_get_mapped(window)) return std::nullopt;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return layout::Rect{frame.x, frame.y, frame.width, frame.height};
}

layout::Rect GtkWindowHost::outer_rect(WindowId window) const {
  const Native* n = native(window);
  if (!n) return rect(window);
  if (std::optional<layout::Rect> frame = mapped_frame(n->window)) return *frame;
  // Not on screen: the remembered frame if there is one, else the rectangle the base class holds.
  return n->framed.value_or(rect(window));
}

std::string GtkWindowHost::cursor(WindowId window) const {
  const Native* n = native(window);
  return n ? n->cursor_name : std::string();
}

std::string GtkWindowHost::preedit(WindowId window) const {
  const Native* n = native(window);
  return n ? n->preedit : std::string();
}

namespace {

void apply_style(GtkWindow* window, const WindowStyle& style) {
  gtk_window_set_decorated(window, style.decorated);
  gtk_window_set_skip_taskbar_hint(window, !style.in_taskbar);
  gtk_window_set_skip_pager_hint(window, !style.in_taskbar);
  gtk_window_set_keep_above(window, style.topmost);
  gtk_window_set_modal(window, style.modal);
  if (!style.in_taskbar && !style.decorated) {
    // A notice that pops up must not take the focus from what the user types in.
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_window_set_accept_focus(window, FALSE);
  }
  if (style.dialog) {
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    // The window manager reads these before the window is mapped.
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE));
  }
  if (!style.transparent) return;
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  // A screen without an RGBA visual returns null here, and the window then keeps its default
  // visual.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), rgba);
  gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
}

// The rectangle a window is given is its outer frame, but GTK sizes the
// client area: once the window manager has framed the window, the frame's
// own width and height come off the client area.
gboolean fit_outer_frame(GtkWidget* widget, GdkEvent* /*event*/, gpointer data) {
  auto* native = static_cast<GtkWindowHost::Native*>(data);
  // Runs for the first map only. Left connected, it would shrink the window back to its first size
  // each time it is shown again.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(fit_outer_frame), data);
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  // For an outer rectangle of 400 x 300, GTK first makes a client area of 400 x 300. If the frame
  // then measures 408 x 330, the extras are 8 and 30 and the client area becomes 392 x 270, so the
  // frame comes out at 400 x 300.
  const int extra_width = frame.width - width, extra_height = frame.height - height;
  if (extra_width <= 0 && extra_height <= 0) return FALSE;
  const layout::Rect& outer = native->outer;
  // Each side is corrected by itself, a negative extra counts as zero, and the result is at least
  // 1 because GTK refuses to resize to zero or less.
  gtk_window_resize(GTK_WINDOW(widget), std::max(1, outer.width - std::max(0, extra_width)),
                    std::max(1, outer.height - std::max(0, extra_height)));
  return FALSE;
}

// Until its first paint the X server shows a window's background: white,
// what pages are painted on, rather than the black of a window without one.
void fill_before_paint(GtkWidget* widget, gpointer /*data*/) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  const GdkRGBA white{1, 1, 1, 1};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, &white);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

void GtkWindowHost::platform_create(WindowId window, const Record& record) {
  auto native = std::make_unique<Native>();
  native->host = this;
  native->id = window;
  // A notice (no frame, no taskbar entry) is left to place itself: a window
  // manager would pull one placed below the screen back onto it, and the
  // notice slides up from there.
  const WindowStyle& style = record.params.style;
  // A dialog or modal window stays a normal toplevel even without frame and taskbar entry, as the
  // window manager has to handle it.
  const bool notice = !style.in_taskbar && !style.decorated && !style.dialog && !style.modal;
  native->window = gtk_window_new(notice ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  GtkWindow* gw = GTK_WINDOW(native->window);
  gtk_window_set_title(gw, record.params.title.c_str());
  apply_style(gw, record.params.style);
  if (!record.params.icon.empty()) {
    if (GdkPixbuf* icon = load_image(resources(), record.params.icon)) {
      gtk_window_set_icon(gw, icon);
      g_object_unref(icon);
    }
  }
  native->transparent = record.params.style.transparent;
  // An owner that is unknown here is skipped, and the window then stands alone.
  if (const Native* owner = this->native(record.params.owner))
    gtk_window_set_transient_for(gw, GTK_WINDOW(owner->window));
  native->area = gtk_drawing_area_new();
  // A drawing area takes no keyboard focus by default; without this, key events would not be
  // delivered to it.
  gtk_widget_set_can_focus(native->area, TRUE);
  gtk_container_add(GTK_CONTAINER(native->window), native->area);
  native->im = gtk_im_multicontext_new();
  const layout::Rect& r = record.params.rect;
  // Kept for `fit_outer_frame`, which needs the wanted outer size after the window has been
  // mapped.
  native->outer = r;
  if (record.params.style.dialog) {
    // A fixed size: the page's area is the whole window.
    gtk_widget_set_size_request(native->area, r.width, r.height);
  } else {
    // The size request is the lower limit GTK puts on the area, so it serves as the minimum
    // tracking size.
    gtk_widget_set_size_request(native->area, record.params.min_track.width, record.params.min_track.height);
    if (record.params.style.decorated)
      g_signal_connect(native->window, "map-event", G_CALLBACK(fit_outer_frame), native.get());
  }
  gtk_window_set_default_size(gw, r.width, r.height);
  gtk_window_move(gw, r.x, r.y);
  NativeEvents::connect(*native);
  if (!native->transparent) {
    // `apply_style` has already realized a dialog, so its window will not send "realize" again and
    // is filled at once; the others are filled when the signal comes. Transparent windows are left
    // out, since white would cover what lies behind them.
    for (GtkWidget* widget : {native->window, native->area}) {
      g_signal_connect_after(widget, "realize", G_CALLBACK(fill_before_paint), nullptr);
      if (gtk_widget_get_realized(widget)) fill_before_paint(widget, nullptr);
    }
  }
  auto* page = record.page.get();
  GtkWidget* area = native->area;
  // The callback gets the `Native` itself. Its address stays the same when the pointer moves into
  // `natives_` below, because only the ownership moves.
  native->popups = std::make_unique<GtkPopupWindows>(
      native->window,
      [](void* n) {
        auto* self = static_cast<Native*>(n);
        return self->host->page(self->id);
      },
      native.get());
  GtkPopupWindows* popups = native->popups.get();
  // The listener holds bare pointers to the area and the popups, so `platform_destroy` has to
  // remove it before either goes away.
  native->change_listener = page->add_change_listener([area, popups](const page::ChangeNotice& notice) {
    if (notice.impact == css::Impact::none) return;
    gtk_widget_queue_draw(area);
    popups->schedule();
  });
  natives_[window] = std::move(native);
}

void GtkWindowHost::platform_destroy(WindowId window) {
  auto it = natives_.find(window);
  if (it == natives_.end()) return;
  // Taken out of the map first, so lookups during the teardown no longer find the window. The
  // local pointer keeps the `Native` alive until GTK has destroyed the widgets whose handlers were
  // given its address.
  std::unique_ptr<Native> native = std::move(it->second);
  natives_.erase(it);
  if (auto* view = page(window)) view->remove_change_listener(native->change_listener);
  // The popups were given the main window as owner, so they go before it does.
  native->popups.reset();
  // The input method lets go of its client window while that window still exists.
  gtk_im_context_set_client_window(native->im, nullptr);
  g_object_unref(native->im);
  gtk_widget_destroy(native->window);
}

void GtkWindowHost::platform_show(WindowId window, ShowState state, bool activate) {
  const Native* n = native(window);
  if (!n) return;
  GtkWindow* gw = GTK_WINDOW(n->window);
  switch (state) {
    case ShowState::hidden:
      gtk_widget_hide(n->window);
      return;
    case ShowState::minimized:
      // Iconified before it maps, and mapped without asking for the focus, so
      // the window the user is in keeps it.
      gtk_window_iconify(gw);
      gtk_window_set_focus_on_map(gw, FALSE);
      gtk_widget_show_all(n->window);
      // Set back so that a later normal show may take the focus again; the flag only matters at
      // the moment of mapping.
      gtk_window_set_focus_on_map(gw, TRUE);
      return;
    case ShowState::shown_no_activate:
      gtk_window_set_focus_on_map(gw, FALSE);
      gtk_widget_show_all(n->window);
      gtk_window_set_focus_on_map(gw, TRUE);
      return;
    case ShowState::normal:
      gtk_widget_show_all(n->window);
      gtk_window_deiconify(gw);
      // Raising the window and asking for the focus is left to callers that want activation.
      if (activate) gtk_window_present(gw);
      return;
  }
}

void GtkWindowHost::platform_set_title(WindowId window, const std::string& title) {
  if (const Native* n = native(window)) gtk_window_set_title(GTK_WINDOW(n->window), title.c_str());
}

void GtkWindowHost::platform_move(WindowId window, layout::Rect rect) {
  const Native* n = native(window);
  if (!n) return;
  gtk_window_move(GTK_WINDOW(n->window), rect.x, rect.y);
  gtk_window_resize(GTK_WINDOW(n->window), rect.width, rect.height);
}

void GtkWindowHost::platform_set_min_track(WindowId window, layout::Size size) {
  if (const Native* n = native(window)) gtk_widget_set_size_request(n->area, size.width, size.height);
}

layout::Rect GtkWindowHost::work_area(WindowId window) const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = nullptr;
  const Native* n = native(window);
  // The window's own monitor comes first, then the primary one, then the first in the list. X11
  // need not name a primary monitor, so that step can fail too; with no monitor at all the result
  // is an empty rectangle.
  if (n && gtk_widget_get_window(n->window))
    monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(n->window));
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

void GtkWindowHost::flash(WindowId window) {
  const Native* n = native(window);
  // The window the user is already in needs no call for attention.
  if (!n || active_window() == window) return;
  gtk_window_set_urgency_hint(GTK_WINDOW(n->window), TRUE);
}

}  // namespace engine::host
