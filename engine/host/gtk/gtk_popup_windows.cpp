/*
 * Gives each page popup that has a screen rectangle a GTK window of its own, showing that part of
 * the page. schedule() queues one idle call of sync(), which matches the page's popups with the
 * windows in shown_ and opens, moves or destroys windows accordingly. Draw and mouse handlers get
 * a pointer to their window's Shown record and convert coordinates by its `view` rectangle. The
 * records live in unique_ptrs, so those pointers hold while the vector is rebuilt.
 */
#include "host/gtk/gtk_popup_windows.h"

#include <algorithm>

#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "host/gtk/gtk_native.h"

namespace engine::host {
namespace {

using Shown = GtkPopupWindows::Shown;

gboolean on_popup_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto& shown = *static_cast<Shown*>(data);
  page::PageView* view = shown.owner->view();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (!view) return TRUE;
  auto& layout = view->layout();
  layout.update();
  // Shifts the page so that the popup's corner falls on the window's: with the popup at (200, 100)
  // in the view, page point (210, 105) is drawn at (10, 5).
  cairo_translate(cr, -shown.view.x, -shown.view.y);
  paint::paint_page(layout, cr, shown.view);
  return TRUE;
}

// The mouse in a popup window: the same point of the page's view, aimed by hit testing.
void forward_mouse(Shown& shown, events::MouseCommand command, unsigned buttons, unsigned state, double x,
                   double y) {
  page::PageView* view = shown.owner->view();
  if (!view) return;
  // The reverse of the shift in on_popup_draw(): (10, 5) in the window becomes (210, 105) in the
  // view for a popup at (200, 100).
  layout::Point point{shown.view.x + static_cast<int>(x), shown.view.y + static_cast<int>(y)};
  dom::Element target = view->layout().hit_test(point);
  // While an element holds the capture the point counts from its box, as in the main window; the
  // target passed on is still the element hit.
  dom::Element aimed = view->capture() ? view->capture() : target;
  layout::Rect box = view->layout().box(aimed).value_or(layout::Rect{});
  view->mouse(command, target, buttons, modifiers_of(state), point.x - box.x, point.y - box.y);
}

gboolean on_popup_button(GtkWidget*, GdkEventButton* event, gpointer data) {
  unsigned buttons = event->button == 1   ? unsigned{events::kMainButton}
                     : event->button == 3 ? unsigned{events::kPropButton}
                                          : 0u;
  // Only plain presses and releases are forwarded; a double click arrives as two of each.
  if (event->type == GDK_BUTTON_PRESS)
    forward_mouse(*static_cast<Shown*>(data), events::kMouseDown, buttons, event->state, event->x, event->y);
  else if (event->type == GDK_BUTTON_RELEASE)
    forward_mouse(*static_cast<Shown*>(data), events::kMouseUp, buttons, event->state, event->x, event->y);
  return TRUE;
}

gboolean on_popup_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  forward_mouse(*static_cast<Shown*>(data), events::kMouseMove, 0, event->state, event->x, event->y);
  return TRUE;
}

gboolean run_sync(gpointer data) {
  static_cast<GtkPopupWindows*>(data)->sync();
  // The source removes itself, in step with sync() clearing `idle_`.
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkPopupWindows::GtkPopupWindows(GtkWidget* owner, page::PageView* (*view_of)(void*), void* context)
    : owner_(owner), view_of_(view_of), context_(context) {}

GtkPopupWindows::~GtkPopupWindows() {
  // A pending idle call would reach a destroyed object, so it is removed first.
  if (idle_) g_source_remove(idle_);
  for (auto& shown : shown_) gtk_widget_destroy(shown->window);
}

void GtkPopupWindows::schedule() {
  // Several requests before the next idle moment share one sync().
  if (idle_) return;
  // After the page's own update and layout, which run from the loop first.
  idle_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_sync, this, nullptr);
}

void GtkPopupWindows::sync() {
  // Cleared at the start, so that a schedule() during the work below queues another run.
  idle_ = 0;
  page::PageView* page = view();
  std::vector<std::unique_ptr<Shown>> next;
  if (page) {
    page->layout().update();
    for (const dom::Element& popup : page->shown_popups()) {
      auto screen = page->popup_window_rect(popup);
      // A popup without a screen rectangle gets no window; one it had before stays in shown_ and
      // is destroyed below.
      if (!screen) continue;
      auto it =
          std::find_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s && s->popup == popup; });
      // Moving a record out leaves a null in shown_, hence the null checks in the search and in
      // the last loop.
      std::unique_ptr<Shown> shown = it != shown_.end() ? std::move(*it) : std::make_unique<Shown>();
      page::Rect view = page->popup_rect(popup);
      layout::Rect at{screen->x, screen->y, screen->width, screen->height};
      // Compared before `screen` is overwritten. It is false for a new record, which open() sizes
      // and places itself.
      bool moved = shown->window && !(shown->screen == at);
      shown->owner = this;
      shown->popup = popup;
      shown->screen = at;
      shown->view = {view.x, view.y, view.width, view.height};
      if (!shown->window) open(*shown);
      if (moved) {
        gtk_widget_set_size_request(shown->area, at.width, at.height);
        gtk_window_resize(GTK_WINDOW(shown->window), at.width, at.height);
        gtk_window_move(GTK_WINDOW(shown->window), at.x, at.y);
      }
      gtk_widget_queue_draw(shown->area);
      next.push_back(std::move(shown));
    }
  }
  // What is left belongs to popups no longer shown. The windows go before their records are freed,
  // since their signal handlers point to the records.
  for (auto& gone : shown_) {
    if (gone) gtk_widget_destroy(gone->window);
  }
  shown_ = std::move(next);
}

void GtkPopupWindows::open(Shown& shown) {
  // A popup-type window is not placed or decorated by the window manager, so it stands exactly
  // where it is moved.
  shown.window = gtk_window_new(GTK_WINDOW_POPUP);
  GtkWindow* window = GTK_WINDOW(shown.window);
  gtk_window_set_transient_for(window, GTK_WINDOW(owner_));
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
  shown.area = gtk_drawing_area_new();
  gtk_widget_set_size_request(shown.area, shown.screen.width, shown.screen.height);
  gtk_container_add(GTK_CONTAINER(window), shown.area);
  gtk_widget_add_events(shown.area,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  // The handlers keep the record's address, so a record must not move or be freed while its window
  // exists.
  g_signal_connect(shown.area, "draw", G_CALLBACK(on_popup_draw), &shown);
  g_signal_connect(shown.area, "button-press-event", G_CALLBACK(on_popup_button), &shown);
  g_signal_connect(shown.area, "button-release-event", G_CALLBACK(on_popup_button), &shown);
  g_signal_connect(shown.area, "motion-notify-event", G_CALLBACK(on_popup_motion), &shown);
  gtk_window_move(window, shown.screen.x, shown.screen.y);
  gtk_widget_show_all(shown.window);
}

std::vector<GtkWidget*> GtkPopupWindows::windows() const {
  std::vector<GtkWidget*> out;
  // The windows stay owned here, and the next sync() may destroy them.
  for (const auto& shown : shown_) out.push_back(shown->window);
  return out;
}

}  // namespace engine::host
