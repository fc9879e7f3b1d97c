/*
 * Shows a tray icon through GtkStatusIcon and hands its events to the callbacks given to
 * `install`. A request for the menu builds a new GTK menu from `handlers_.menu()`, an activated
 * item passes its id to `handlers_.command`, and double clicks and changes of embedding go to
 * callbacks of their own. `install` has to come first: while `icon_` is null, `set_icon` does
 * nothing and the queries answer that nothing is shown.
 */
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

#include "engine/host/gtk/gtk_desktop.h"
#include "host/gtk/gtk_images.h"

// GtkStatusIcon is deprecated in GTK 3 but is the one tray icon GTK 3 has.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace engine::host {
namespace {

// Keys under which `menu_item` keeps an item's id and default mark on its widget;
// `on_item_activate` and `items_of` read them back.
constexpr const char* kItemId = "kilvo-menu-id";
constexpr const char* kItemDefault = "kilvo-menu-default";

GtkWidget* menu_item(const MenuItem& item) {
  if (item.separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
  if (item.is_default) {
    // Escaped, since a text such as "Cut & Paste" would otherwise be invalid markup.
    gchar* markup = g_markup_printf_escaped("<b>%s</b>", item.text.c_str());
    gtk_label_set_markup(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))), markup);
    g_free(markup);
  }
  gtk_widget_set_sensitive(widget, !item.grayed);
  g_object_set_data(G_OBJECT(widget), kItemId, GUINT_TO_POINTER(item.id));
  g_object_set_data(G_OBJECT(widget), kItemDefault, GINT_TO_POINTER(item.is_default));
  return widget;
}

void on_item_activate(GtkMenuItem* item, gpointer data) {
  auto* handlers = static_cast<TrayIcon::Handlers*>(data);
  if (handlers->command) handlers->command(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kItemId)));
}

void on_popup(GtkStatusIcon* icon, guint, guint32, gpointer data) {
  auto* tray = static_cast<GtkTrayIcon*>(data);
  // Built for each request, so texts and grayed items are current; null when there is no icon or
  // no menu callback.
  GtkWidget* menu = tray->build_menu();
  if (!menu) return;
  gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  (void)icon;
}

// Whether an XEmbed notification area runs on the icon's screen: the icon
// shows there, even in the moment before the area has taken it.
bool xembed_area_runs(GtkStatusIcon* icon) {
  GdkScreen* screen = gtk_status_icon_get_screen(icon);
  GdkDisplay* display = gdk_screen_get_display(screen);
  if (!GDK_IS_X11_DISPLAY(display)) return false;
  const std::string name =
      "_NET_SYSTEM_TRAY_S" + std::to_string(XScreenNumberOfScreen(GDK_SCREEN_XSCREEN(screen)));
  // An XEmbed tray owns the X selection named after its screen, `_NET_SYSTEM_TRAY_S0` for screen
  // 0. No owner means no area is running.
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display),
                            gdk_x11_get_xatom_by_name_for_display(display, name.c_str())) != None;
}

void on_embedded(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkTrayIcon*>(data)->embedding_changed();
}

gboolean on_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  // GDK also delivers the plain presses of a double click; FALSE lets GTK go on handling them.
  if (event->type != GDK_2BUTTON_PRESS || event->button != 1) return FALSE;
  static_cast<GtkTrayIcon*>(data)->double_clicked();
  return TRUE;
}

}  // namespace

GtkTrayIcon::~GtkTrayIcon() { remove(); }

bool GtkTrayIcon::install(Handlers handlers) {
  // A repeated install starts from nothing, so two icons never stand side by side.
  remove();
  handlers_ = std::move(handlers);
  icon_ = gtk_status_icon_new();
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup), this);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_press), this);
  // An XEmbed notification area takes the icon some time after it is made,
  // or never; it may also go away and come back.
  g_signal_connect(icon_, "notify::embedded", G_CALLBACK(on_embedded), this);
  gtk_status_icon_set_visible(icon_, TRUE);
  return true;
}

bool GtkTrayIcon::shown() const {
  return icon_ && (gtk_status_icon_is_embedded(icon_) || xembed_area_runs(icon_));
}

std::optional<layout::Rect> GtkTrayIcon::screen_area() const {
  GdkRectangle area{};
  // Stricter than `shown()`: before an area has taken the icon there is no place to report, and an
  // empty rectangle counts as none.
  if (!icon_ || !gtk_status_icon_is_embedded(icon_) ||
      !gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr) || area.width <= 0 || area.height <= 0)
    return std::nullopt;
  return layout::Rect{area.x, area.y, area.width, area.height};
}

void GtkTrayIcon::embedding_changed() {
  if (handlers_.shown_changed) handlers_.shown_changed(shown());
}

void GtkTrayIcon::set_icon(const std::string& image_url, const std::string& tooltip) {
  if (!icon_) return;
  // If the image does not load, the former icon stays, but the tooltip still changes.
  if (GdkPixbuf* pixbuf = load_image(resources_, image_url)) {
    gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
    g_object_unref(pixbuf);
  }
  gtk_status_icon_set_tooltip_text(icon_, tooltip.c_str());
}

void GtkTrayIcon::remove() {
  if (menu_) gtk_widget_destroy(menu_);
  menu_ = nullptr;
  if (!icon_) return;
  // Disconnected before hiding, so that a change of embedding caused by the removal does not reach
  // `embedding_changed`.
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  icon_ = nullptr;
}

GtkWidget* GtkTrayIcon::build_menu() {
  if (!icon_ || !handlers_.menu) return nullptr;
  // The last menu lives until the next build or `remove`, because it is still on screen after this
  // method has returned it.
  if (menu_) gtk_widget_destroy(menu_);
  menu_ = gtk_menu_new();
  for (const MenuItem& item : handlers_.menu()) {
    GtkWidget* widget = menu_item(item);
    if (!item.separator) g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), &handlers_);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
  }
  gtk_widget_show_all(menu_);
  return menu_;
}

std::vector<MenuItem> GtkTrayIcon::items_of(GtkWidget* menu) {
  std::vector<MenuItem> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = children; l; l = l->next) {
    GtkWidget* widget = GTK_WIDGET(l->data);
    MenuItem item;
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
      item.separator = true;
    } else {
      item.id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), kItemId));
      // The label's text comes back without the bold markup of a default item, so it equals the
      // text `menu_item` was given.
      item.text = gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))));
      item.grayed = !gtk_widget_get_sensitive(widget);
      item.is_default = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kItemDefault)) != 0;
    }
    items.push_back(item);
  }
  g_list_free(children);
  return items;
}

void GtkTrayIcon::double_clicked() {
  if (handlers_.double_click) handlers_.double_click();
}

}  // namespace engine::host

G_GNUC_END_IGNORE_DEPRECATIONS
