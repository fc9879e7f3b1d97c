/*
 * Turns the GTK signals of a window into calls on its page and its host. NativeEvents::connect()
 * hands each handler the window's Native, which therefore must stay at its address while the
 * signals are connected; the handlers look the page up through it. Mouse events are hit-tested to
 * an element and sent with a point relative to a box. Key presses reach the page as key-down first
 * and then pass the input method, whose commit signal brings the characters. Drawing updates the
 * layout and paints the clipped part.
 */
#include <cairo.h>

#include <string>

#include "engine/events/event_types.h"
#include "engine/layout/page_layout.h"
#include "engine/page/page_view.h"
#include "engine/paint/render.h"
#include "host/gtk/gtk_native.h"
#include "host/gtk/layout_probe.h"

namespace engine::host {
namespace {

using Native = GtkWindowHost::Native;

// The editors' method that shows what an input method is composing.
constexpr unsigned kImePreeditMethod = 0x80;

// Looked up by id each time instead of being kept, because a page handler may close the window;
// the result is null then.
page::PageView* view_of(const Native& n) { return n.host->page(n.id); }

dom::Element element_at(page::PageView& view, double x, double y) {
  return view.layout().hit_test({static_cast<int>(x), static_cast<int>(y)});
}

// A point of the view relative to the border box of the element the event
// goes to (the one holding the capture, if any), as mouse events carry it.
layout::Point relative_to(page::PageView& view, const dom::Element& target, double x, double y) {
  // With a capture the point counts from the capturing element, even when the pointer is
  // elsewhere. For a box at (40, 20), the pointer at (50, 30) gives (10, 10) and at (35, 20) gives
  // (-5, 0). An element without a box counts from the view's origin.
  dom::Element aimed = view.capture() ? view.capture() : target;
  layout::Rect box = view.layout().box(aimed).value_or(layout::Rect{});
  return {static_cast<int>(x) - box.x, static_cast<int>(y) - box.y};
}

// Maps GDK's button numbers to the engine's bits. Further buttons give 0, and on_button() still
// sends their events, with no button set.
unsigned button_of(unsigned button) {
  switch (button) {
    case 1:
      return events::kMainButton;
    case 2:
      return events::kMiddleButton;
    case 3:
      return events::kPropButton;
    default:
      return 0;
  }
}

// A link shows the hand, a text field the I-beam, everything else the arrow.
const char* cursor_for(const dom::Element& target) {
  // Climbs from the target and lets the nearest match decide, so a span inside a link gets the
  // link's hand. An input without a type counts as a text field.
  for (dom::Element e = target; e; e = e.parent()) {
    std::string tag = e.tag();
    if (tag == "a" || e.has_attribute("href")) return "pointer";
    if (tag == "textarea" || tag == "plaintext" ||
        (tag == "input" && e.attribute("type") != "button" && e.attribute("type") != "checkbox" &&
         e.attribute("type") != "radio"))
      return "text";
  }
  return "default";
}

void update_cursor(Native& n, const dom::Element& target) {
  const char* name = cursor_for(target);
  // Motion events come in quick succession; the cursor is only replaced when its name changes.
  if (n.cursor_name == name) return;
  n.cursor_name = name;
  GdkWindow* window = gtk_widget_get_window(n.area);
  if (!window) return;
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), name);
  gdk_window_set_cursor(window, cursor);
  // The window holds its own reference to the cursor, so ours can go.
  if (cursor) g_object_unref(cursor);
}

// Painted as render_to_png paints, so a screenshot matches the engine's own image.
gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  if (n.transparent) {
    // SOURCE replaces the old pixels together with their alpha. With OVER, painting a fully
    // transparent color would change nothing and the last frame would shine through.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  cairo_paint(cr);
  // Back to blending before the page is painted, or translucent parts would overwrite what lies
  // beneath them.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  auto& layout = view->layout();
  // Boxes have to be current before they are painted.
  layout.update();
  paint::paint_page(layout, cr,
                    {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1 + 1),
                     static_cast<int>(y2 - y1 + 1)});
  layout.set_painted();
  ++n.paints;
  if (layout_probe_enabled()) {
    const char* title = gtk_window_get_title(GTK_WINDOW(n.window));
    write_layout_probe(*view, static_cast<unsigned>(n.id), title ? title : "");
  }
  return TRUE;
}

void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  NativeEvents::resized(*static_cast<Native*>(data), {allocation->width, allocation->height});
}

// Serves both press and release and tells them apart by the event's type.
gboolean on_button(GtkWidget* area, GdkEventButton* event, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) gtk_widget_grab_focus(area);
  dom::Element target = element_at(*view, event->x, event->y);
  unsigned buttons = button_of(event->button);
  unsigned modifiers = modifiers_of(event->state);
  layout::Point at = relative_to(*view, target, event->x, event->y);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      view->mouse(events::kMouseDown, target, buttons, modifiers, at.x, at.y);
      break;
    // GDK sends this in addition to the second plain press, so the page gets down, up, down,
    // double-click, up.
    case GDK_2BUTTON_PRESS:
      view->mouse(events::kMouseDoubleClick, target, buttons, modifiers, at.x, at.y);
      break;
    case GDK_BUTTON_RELEASE:
      view->mouse(events::kMouseUp, target, buttons, modifiers, at.x, at.y);
      break;
    // Other types, such as a triple click, are left to GTK; their plain presses have been sent
    // already.
    default:
      return FALSE;
  }
  return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  dom::Element target = element_at(*view, event->x, event->y);
  layout::Point at = relative_to(*view, target, event->x, event->y);
  // Moves carry no button, even while one is held down.
  view->mouse(events::kMouseMove, target, 0, modifiers_of(event->state), at.x, at.y);
  update_cursor(n, target);
  return TRUE;
}

// The pointer left the window: it rests on nothing of the page (a tooltip goes).
gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  // Grabs also raise leave events, though the pointer has not moved; only a normal crossing
  // counts.
  if (!view || !view->root() || event->mode != GDK_CROSSING_NORMAL) return FALSE;
  // The point (-1, -1) lies outside the page, and the root as target takes the hover off the
  // element that had it.
  view->mouse(events::kMouseMove, view->root(), 0, 0, -1, -1);
  return FALSE;
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  int notches = 0;
  double dx = 0, dy = 0;
  // One notch is positive for up and negative for down. In smooth scrolling only the sign of dy
  // counts: -0.3 and -2 both give 1. Purely horizontal movement gives 0 and is passed on.
  if (event->direction == GDK_SCROLL_UP) notches = 1;
  if (event->direction == GDK_SCROLL_DOWN) notches = -1;
  if (event->direction == GDK_SCROLL_SMOOTH &&
      gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy))
    notches = dy < 0 ? 1 : dy > 0 ? -1 : 0;
  if (notches == 0) return FALSE;
  view->wheel(element_at(*view, event->x, event->y), notches, modifiers_of(event->state));
  // What lies under the pointer may have moved: hover what is there now.
  if ((view = view_of(n))) {
    dom::Element under = element_at(*view, event->x, event->y);
    layout::Point at = relative_to(*view, under, event->x, event->y);
    view->mouse(events::kMouseMove, under, 0, modifiers_of(event->state), at.x, at.y);
  }
  return TRUE;
}

void send_char(page::PageView& view, unsigned code_point) { view.key(events::kKeyChar, code_point); }

// Key-down first, then the character the input method makes of it, as the
// program's editors expect.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  // The key-down handlers run before the input method sees the key, whether or not it takes the
  // key afterwards.
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  unsigned vk = virtual_key_of(event->keyval);
  unsigned modifiers = modifiers_of(event->state);
  if (vk) view->key(events::kKeyDown, vk, modifiers);
  if (!view_of(n)) return TRUE;  // a handler closed the window
  // A key the input method takes ends here; the text it makes arrives through on_commit().
  if (gtk_im_context_filter_keypress(n.im, event)) return TRUE;
  // A shortcut with Ctrl or Alt sends no character from here. It counts as used when the key has a
  // virtual-key code.
  if (modifiers & (events::kCtrlKey | events::kAltKey)) return vk != 0;
  // Backspace, Tab, Enter and Escape send their code as a character too: Enter gives key-down 13
  // and then character 13.
  switch (vk) {
    case 8:
    case 9:
    case 13:
    case 27:
      send_char(*view, vk);
      return TRUE;
    default:
      break;
  }
  gunichar c = gdk_keyval_to_unicode(event->keyval);
  // Control codes and 0x7f are no text and are held back.
  if (c >= 0x20 && c != 0x7f) send_char(*view, c);
  return vk != 0 || c != 0;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  page::PageView* view = view_of(n);
  if (!view) return FALSE;
  // Unlike in on_key_press(), the input method goes first: a release it takes brings the page no
  // key-up.
  if (gtk_im_context_filter_keypress(n.im, event)) return TRUE;
  unsigned vk = virtual_key_of(event->keyval);
  if (vk) view->key(events::kKeyUp, vk, modifiers_of(event->state));
  return vk != 0;
}

void on_commit(GtkIMContext*, const gchar* text, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  // Committed text ends the composition.
  n.preedit.clear();
  for (const gchar* p = text; p && *p; p = g_utf8_next_char(p)) {
    // Each character runs page handlers that may close the window, so the view is looked up again
    // for each one. A commit of "é€" makes two calls, with 0xE9 and 0x20AC.
    page::PageView* view = view_of(n);
    if (!view) return;
    send_char(*view, g_utf8_get_char(p));
  }
}

void on_preedit_changed(GtkIMContext* im, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  gchar* text = nullptr;
  gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
  // Kept even when nothing has the focus; an empty string means that the composition is over.
  n.preedit = text ? text : "";
  g_free(text);
  page::PageView* view = view_of(n);
  if (!view || !view->focus()) return;
  events::MethodCall call{kImePreeditMethod, "", nullptr, n.preedit};
  view->call_method(view->focus(), call);
  // The input method places its candidate list by this rectangle, which is the whole box of the
  // focused element and not the caret.
  if (auto box = view->layout().box(view->focus())) {
    GdkRectangle where{box->x, box->y, box->width, box->height};
    gtk_im_context_set_cursor_location(im, &where);
  }
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  // The user has come to the window, so its call for attention ends.
  gtk_window_set_urgency_hint(GTK_WINDOW(n.window), FALSE);
  gtk_im_context_focus_in(n.im);
  NativeEvents::focus_changed(n, true);
  // FALSE lets GTK's own focus handling run as well.
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto& n = *static_cast<Native*>(data);
  gtk_im_context_focus_out(n.im);
  NativeEvents::focus_changed(n, false);
  return FALSE;
}

gboolean on_configure(GtkWidget* window, GdkEvent*, gpointer data) {
  int x = 0, y = 0;
  // Gives the position in the terms gtk_window_move() takes, which are those of the frame and not
  // of the client area.
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  NativeEvents::moved(*static_cast<Native*>(data), {x, y});
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  NativeEvents::close_box(*static_cast<Native*>(data));
  return TRUE;  // the host destroys the window itself, or keeps it
}

void on_realize(GtkWidget* area, gpointer data) {
  // The input context needs the area's GdkWindow, which exists only from realization on.
  gtk_im_context_set_client_window(static_cast<Native*>(data)->im, gtk_widget_get_window(area));
}

}  // namespace

void NativeEvents::resized(Native& n, layout::Size size) {
  page::PageView* view = view_of(n);
  // Size allocation is also signalled when the size stays the same; such calls stop here and cause
  // no new layout.
  if (!view || view->layout().viewport() == size) return;
  n.host->client_resized(n.id, size);
  gtk_widget_queue_draw(n.area);
}

void NativeEvents::moved(Native& n, layout::Point position) {
  n.host->client_moved(n.id, position);
  if (std::optional<layout::Rect> frame = mapped_frame(n.window)) n.framed = frame;
}

void NativeEvents::connect(Native& n) {
  // A drawing area gets these events only when it asks for them.
  gtk_widget_add_events(n.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(n.area, "draw", G_CALLBACK(on_draw), &n);
  g_signal_connect(n.area, "size-allocate", G_CALLBACK(on_size_allocate), &n);
  g_signal_connect(n.area, "button-press-event", G_CALLBACK(on_button), &n);
  g_signal_connect(n.area, "button-release-event", G_CALLBACK(on_button), &n);
  g_signal_connect(n.area, "motion-notify-event", G_CALLBACK(on_motion), &n);
  g_signal_connect(n.area, "leave-notify-event", G_CALLBACK(on_leave), &n);
  g_signal_connect(n.area, "scroll-event", G_CALLBACK(on_scroll), &n);
  g_signal_connect(n.area, "key-press-event", G_CALLBACK(on_key_press), &n);
  g_signal_connect(n.area, "key-release-event", G_CALLBACK(on_key_release), &n);
  // Has to be connected before the area is realized, or the input context would miss its window.
  g_signal_connect(n.area, "realize", G_CALLBACK(on_realize), &n);
  g_signal_connect(n.window, "focus-in-event", G_CALLBACK(on_focus_in), &n);
  g_signal_connect(n.window, "focus-out-event", G_CALLBACK(on_focus_out), &n);
  g_signal_connect(n.window, "configure-event", G_CALLBACK(on_configure), &n);
  g_signal_connect(n.window, "delete-event", G_CALLBACK(on_delete), &n);
  g_signal_connect(n.im, "commit", G_CALLBACK(on_commit), &n);
  g_signal_connect(n.im, "preedit-changed", G_CALLBACK(on_preedit_changed), &n);
}

}  // namespace engine::host
