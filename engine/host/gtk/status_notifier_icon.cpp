/*
 * Offers a tray icon as a StatusNotifierItem on the session bus, with its menu as a second object
 * that speaks dbusmenu. `install` registers both objects and watches for the watcher service; when
 * that appears, the item registers with it and asks whether a host is there to show it. Answers
 * and signals update three flags, and `report_shown` tells the program when the visible state
 * flips. Calls from the host read the stored icon, tooltip and menu, while clicks are queued and
 * run from the main loop. `remove` cancels and undoes it all, and may be called at any stage.
 */
#include "engine/host/gtk/status_notifier_icon.h"

#include <gio/gio.h>

#include "host/gtk/gtk_images.h"

namespace engine::host {
namespace {

// The watcher uses the same string as its bus name and its interface name, so this constant serves
// for both.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The types declared here have to agree with what `item_property` and `call_item` return, and a
// property added here needs a branch in `item_property`.
constexpr const char* kItemXml = R"xml(<node><interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/><signal name="NewIcon"/><signal name="NewAttentionIcon"/><signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/><signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface></node>)xml";

// GDBus checks the arguments of a call against these signatures before `method_call` runs, which
// is why `call_menu` can unpack them without testing their types.
constexpr const char* kMenuXml = R"xml(<node><interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
    <arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
    <arg type="as" name="propertyNames" direction="in"/>
    <arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
    <arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
    <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
    <arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
    <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
    <arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
    <arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
    <arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
    <arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
    <arg type="ai" name="ids" direction="in"/>
    <arg type="ai" name="updatesNeeded" direction="out"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
    <arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
  <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
</interface></node>)xml";

// The icon itself is the user data of each registration here, so `remove` has to undo them before
// the object goes away.
StatusNotifierIcon* icon_of(gpointer data) { return static_cast<StatusNotifierIcon*>(data); }

// Both objects share this handler, and the object path tells the menu from the item. A null reply
// is turned into a D-Bus error; a floating reply is taken over by the invocation.
void method_call(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  StatusNotifierIcon* icon = icon_of(data);
  GVariant* reply = g_strcmp0(path, StatusNotifierIcon::kMenuPath) == 0 ? icon->call_menu(method, parameters)
                                                                        : icon->call_item(method, parameters);
  if (reply)
    g_dbus_method_invocation_return_value(invocation, reply);
  else
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no such item");
}

GVariant* get_property(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                       GError** error, gpointer data) {
  StatusNotifierIcon* icon = icon_of(data);
  GVariant* value = g_strcmp0(path, StatusNotifierIcon::kMenuPath) == 0 ? icon->menu_property(name)
                                                                        : icon->item_property(name);
  // GDBus requires the error to be set whenever a getter returns null.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

// No setter, as the properties are all read-only.
const GDBusInterfaceVTable kVTable = {method_call, get_property, nullptr, {}};

// The error of a finished call; true when the icon was removed meanwhile.
bool cancelled(GError* error) { return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// Ends an asynchronous call. The caller owns the reply, which is null on failure; when `gone` is
// true the icon may already be destroyed, and the callback must not touch its user data.
GVariant* finish(GObject* bus, GAsyncResult* result, bool* gone) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  *gone = cancelled(error);
  g_clear_error(&error);
  return reply;
}

void on_registered(GObject* bus, GAsyncResult* result, gpointer data) {
  bool gone = false;
  GVariant* reply = finish(bus, result, &gone);
  if (gone) return;
  // Any failure other than cancellation counts as not registered.
  icon_of(data)->item_registered(reply != nullptr);
  if (reply) g_variant_unref(reply);
}

void on_host_property(GObject* bus, GAsyncResult* result, gpointer data) {
  bool gone = false;
  GVariant* reply = finish(bus, result, &gone);
  if (gone) return;
  bool registered = false;
  if (reply) {
    GVariant* value = nullptr;
    // The property arrives wrapped in a variant. A failed call or a value that is not a boolean
    // leaves `registered` false.
    g_variant_get(reply, "(v)", &value);
    registered = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  icon_of(data)->host_registered(registered);
}

void on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                       GVariant*, gpointer data) {
  // A host that arrives is proof enough by itself, while one that leaves says nothing about the
  // others, so that case leads to a new query.
  if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0)
    icon_of(data)->host_registered(true);
  else if (g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0)
    icon_of(data)->host_unregistered();
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  icon_of(data)->watcher_appeared();
}
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) { icon_of(data)->watcher_vanished(); }

gboolean on_idle(gpointer data) {
  icon_of(data)->run_pending();
  // `run_pending` may have ended in the icon's destruction, so nothing of it is used after the
  // call.
  return G_SOURCE_REMOVE;
}

// D-Bus menu labels read an underscore as the mnemonic mark.
std::string menu_label(const std::string& text) {
  // Doubling it gives a plain underscore: "save_as" becomes "save__as" and is shown as "save_as".
  std::string label;
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

}  // namespace

// A connection passed in gets a reference of its own; without one, `bus_` stays null until
// `install` fetches the session bus. Either way the destructor gives back one reference.
StatusNotifierIcon::StatusNotifierIcon(const dom::Resources& resources, std::string id, GDBusConnection* bus)
    : resources_(resources), id_(std::move(id)), bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr) {}

StatusNotifierIcon::~StatusNotifierIcon() {
  remove();
  if (bus_) g_object_unref(bus_);
}

bool StatusNotifierIcon::install(Handlers handlers) {
  // Makes a repeated install start from a clean state instead of registering the objects twice.
  remove();
  if (!bus_) {
    // No session bus (none runs, or it is switched off): no item.
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!bus_) return false;
  }
  handlers_ = std::move(handlers);
  item_info_ = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  menu_info_ = g_dbus_node_info_new_for_xml(kMenuXml, nullptr);
  item_object_ = g_dbus_connection_register_object(bus_, kItemPath, item_info_->interfaces[0], &kVTable, this,
                                                   nullptr, nullptr);
  menu_object_ = g_dbus_connection_register_object(bus_, kMenuPath, menu_info_->interfaces[0], &kVTable, this,
                                                   nullptr, nullptr);
  // An id of 0 means the registration failed. `remove` then takes back whichever of the two did
  // succeed.
  if (item_object_ == 0 || menu_object_ == 0) {
    remove();
    return false;
  }
  // The connection's unique name, not a well-known one: hosts match the
  // item's change signals by their sender, which is always the unique name.
  bus_name_ = g_dbus_connection_get_unique_name(bus_);
  // One cancellable is shared by all calls to the watcher, so `remove` can stop them together.
  calls_ = g_cancellable_new();
  // Fills `menu_` before a host can ask, so the ids it sends are checked against real items.
  refresh_menu();
  // No sender and no signal name are given, so each signal of the watcher's interface on this path
  // arrives; `on_watcher_signal` picks out the two that matter.
  host_signals_ =
      g_dbus_connection_signal_subscribe(bus_, nullptr, kWatcherName, nullptr, kWatcherPath, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, on_watcher_signal, this, nullptr);
  // GDBus reports the present state first, so a watcher that is already running leads to
  // `watcher_appeared` without further steps.
  watch_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                          on_watcher_appeared, on_watcher_vanished, this, nullptr);
  return true;
}

// Removal is the program's own doing: nobody is told.
void StatusNotifierIcon::remove() {
  // The callbacks of cancelled calls still run later, from the main loop. They see the
  // cancellation and return without using the icon, which may be gone by then.
  if (calls_) {
    g_cancellable_cancel(calls_);
    g_clear_object(&calls_);
  }
  // Each id is tested by itself, so this works after a partly failed install and when called
  // twice.
  if (watch_) g_bus_unwatch_name(watch_);
  if (host_signals_) g_dbus_connection_signal_unsubscribe(bus_, host_signals_);
  if (idle_) g_source_remove(idle_);
  if (item_object_) g_dbus_connection_unregister_object(bus_, item_object_);
  if (menu_object_) g_dbus_connection_unregister_object(bus_, menu_object_);
  if (item_info_) g_dbus_node_info_unref(item_info_);
  if (menu_info_) g_dbus_node_info_unref(menu_info_);
  item_info_ = menu_info_ = nullptr;
  watch_ = host_signals_ = idle_ = item_object_ = menu_object_ = 0;
  // From here on `set_icon` returns at once, so no signal is sent for an object that is no longer
  // registered.
  bus_name_.clear();
  // Clicks that have not run yet are dropped together with their idle source.
  pending_.clear();
  watcher_present_ = registered_ = host_registered_ = false;
}

void StatusNotifierIcon::watcher_appeared() {
  // The state before the change, which `report_shown` compares with the state after it. The other
  // methods that alter the flags do the same.
  const bool was = shown();
  watcher_present_ = true;
  // Sent each time a watcher appears, because a restarted one knows nothing of earlier items. The
  // reply comes to `on_registered`.
  g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, calls_,
                         on_registered, this);
  read_host_registered();
  report_shown(was);
}

void StatusNotifierIcon::read_host_registered() {
  // Asks the watcher for the property through the standard properties interface; the answer ends
  // in `host_registered`.
  g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, calls_, on_host_property, this);
}

// Another host may remain: the watcher knows.
void StatusNotifierIcon::host_unregistered() { read_host_registered(); }

void StatusNotifierIcon::watcher_vanished() {
  const bool was = shown();
  // Without a watcher neither the registration nor the host can be relied on, so all three flags
  // fall together and at most one change is reported.
  watcher_present_ = registered_ = host_registered_ = false;
  report_shown(was);
}

void StatusNotifierIcon::host_registered(bool registered) {
  const bool was = shown();
  // A reply that arrives after the watcher has vanished must not turn the flag on again.
  host_registered_ = watcher_present_ && registered;
  report_shown(was);
}

void StatusNotifierIcon::item_registered(bool registered) {
  const bool was = shown();
  // Tied to the watcher's presence for the same reason as in `host_registered`.
  registered_ = watcher_present_ && registered;
  report_shown(was);
}

void StatusNotifierIcon::report_shown(bool was) {
  // Only a flip is passed on; a step that leaves the visible state as it was stays silent.
  if (shown() != was && handlers_.shown_changed) handlers_.shown_changed(shown());
}

void StatusNotifierIcon::emit(const char* path, const char* interface, const char* signal,
                              GVariant* parameters) {
  // No destination is named, so the signal is broadcast to whoever listens. Null parameters mean a
  // signal without arguments.
  g_dbus_connection_emit_signal(bus_, nullptr, path, interface, signal, parameters, nullptr);
}

void StatusNotifierIcon::set_icon(const std::string& image_url, const std::string& tooltip) {
  if (bus_name_.empty()) return;
  // The first line becomes the title and the rest the text: "Mail\n2 unread" gives "Mail" and "2
  // unread". Without a line break the whole tooltip is the title and the text is empty.
  const std::size_t line = tooltip.find('\n');
  std::string title = tooltip.substr(0, line);
  std::string text = line == std::string::npos ? std::string() : tooltip.substr(line + 1);
  if (image_url != image_url_) {
    // Stored before the signal goes out: NewIcon carries no image, and the host reads `IconPixmap`
    // again, which `pixmap` makes from this URL.
    image_url_ = image_url;
    emit(kItemPath, kItemInterface, "NewIcon", nullptr);
  }
  // Compared first, so repeated calls with the same tooltip put no traffic on the bus.
  if (title != title_ || text != text_) {
    title_ = std::move(title);
    text_ = std::move(text);
    emit(kItemPath, kItemInterface, "NewToolTip", nullptr);
  }
  // The menu's grayed items follow the session, which every change of icon follows.
  if (refresh_menu())
    emit(kMenuPath, kMenuInterface, "LayoutUpdated", g_variant_new("(ui)", menu_revision_, 0));
}

GVariant* StatusNotifierIcon::pixmap() const {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  // With no URL, or an image that cannot be loaded, the result is a valid but empty array.
  GdkPixbuf* loaded = image_url_.empty() ? nullptr : load_image(resources_, image_url_);
  if (loaded) {
    // The copy always has an alpha channel, so a pixel is four bytes wide below whatever the
    // source format was.
    GdkPixbuf* image = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
    g_object_unref(loaded);
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    const guchar* pixels = gdk_pixbuf_read_pixels(image);
    // ARGB, 32 bits a pixel in network byte order.
    std::vector<guchar> argb;
    argb.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Rows may be padded, so the row start comes from the stride and not from the width. A
        // pixel stored as 10, 20, 30, 255 is sent as 255, 10, 20, 30.
        const guchar* rgba = pixels + y * stride + x * 4;
        argb.insert(argb.end(), {rgba[3], rgba[0], rgba[1], rgba[2]});
      }
    }
    g_object_unref(image);
    // The array copies the bytes, so `argb` may go out of scope afterwards.
    g_variant_builder_add(&pixmaps, "(ii@ay)", width, height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
  }
  return g_variant_builder_end(&pixmaps);
}

GVariant* StatusNotifierIcon::tooltip() const {
  // The fields are icon name, icon pixmaps, title and text; the first two stay empty.
  return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                       title_.c_str(), text_.c_str());
}

// Answers each property that `kItemXml` declares, and null for any other name, which
// `get_property` turns into an error. Properties without content get an empty value of the
// declared type, not an error.
GVariant* StatusNotifierIcon::item_property(const std::string& name) const {
  const auto no_pixmap = [] { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); };
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id" || name == "Title") return g_variant_new_string(id_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
      name == "AttentionIconName" || name == "AttentionMovieName")
    return g_variant_new_string("");
  if (name == "IconPixmap") return pixmap();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmap();
  if (name == "ToolTip") return tooltip();
  // Tells the host that a primary click should call `Activate` and not just open the menu.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // Leads the host to the second object, where `call_menu` and `menu_property` answer.
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

GVariant* StatusNotifierIcon::menu_property(const std::string& name) const {
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  return nullptr;
}

void StatusNotifierIcon::later(std::function<void()> action) {
  pending_.push_back(std::move(action));
  // One idle source serves any number of queued actions; a nonzero `idle_` means it is already
  // waiting.
  if (idle_ == 0) idle_ = g_idle_add(on_idle, this);
}

// A command may end the program, which removes the icon: it runs after the
// method has returned, outside the bus's handlers.
void StatusNotifierIcon::run_pending() {
  // Cleared first, as the source ends with this run: an action that calls `later` then gets a new
  // source, and `remove` does not try to take away this one.
  idle_ = 0;
  std::vector<std::function<void()>> actions;
  // The loop runs over a local list, so actions may add to `pending_` or clear it without
  // disturbing the iteration.
  actions.swap(pending_);
  for (auto& action : actions) action();
}

GVariant* StatusNotifierIcon::call_item(const std::string& method, GVariant*) {
  if (method == "Activate") {
    // The reply goes out first and the handler runs from the idle source. The click position in
    // the parameters is not used.
    later([this] {
      if (handlers_.double_click) handlers_.double_click();
    });
  }
  // The menu is the host's to show; a scroll or a middle click does nothing.
  return g_variant_new("()");
}

bool StatusNotifierIcon::refresh_menu() {
  std::vector<MenuItem> menu = handlers_.menu ? handlers_.menu() : std::vector<MenuItem>{};
  // The revision only rises when the items differ, so a host that compares revisions does not
  // fetch an unchanged menu again.
  if (menu == menu_) return false;
  menu_ = std::move(menu);
  ++menu_revision_;
  return true;
}

// Menu ids: 0 the root, then one more than the item's position.
GVariant* StatusNotifierIcon::menu_item_properties(int id) const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // The root has no item behind it; it only says that it has children.
  if (id == 0) {
    g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
  } else {
    // The id has to be in range, which the callers see to: id 1 reads `menu_[0]`, and id 3 needs
    // at least three items.
    const MenuItem& item = menu_[static_cast<std::size_t>(id - 1)];
    if (item.separator) {
      g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
    } else {
      g_variant_builder_add(&properties, "{sv}", "label",
                            g_variant_new_string(menu_label(item.text).c_str()));
      g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(!item.grayed));
    }
  }
  return g_variant_builder_end(&properties);
}

GVariant* StatusNotifierIcon::menu_layout() const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  // Two items give a root with id 0 and children 1 and 2, each with an empty list of children of
  // its own.
  for (std::size_t i = 0; i < menu_.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    g_variant_builder_add(&children, "v",
                          g_variant_new("(i@a{sv}@av)", id, menu_item_properties(id),
                                        g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0)));
  }
  return g_variant_new("(i@a{sv}@av)", 0, menu_item_properties(0), g_variant_builder_end(&children));
}

void StatusNotifierIcon::clicked(int id) {
  // The root, id 0, passes the check in `call_menu` but is no item, so a click on it ends here.
  if (id < 1 || static_cast<std::size_t>(id) > menu_.size()) return;
  const MenuItem& item = menu_[static_cast<std::size_t>(id - 1)];
  // Checked again on this side, since a host may send a click for an item it should have shown as
  // disabled.
  if (item.separator || item.grayed) return;
  // Copied now, because the menu may be rebuilt before the queued action runs and the same
  // position could then hold another item.
  const unsigned command = item.id;
  later([this, command] {
    if (handlers_.command) handlers_.command(command);
  });
}

// Carries out the dbusmenu methods. Null stands for an error, which `method_call` sends as invalid
// arguments; the other results are floating tuples of the declared out types.
GVariant* StatusNotifierIcon::call_menu(const std::string& method, GVariant* parameters) {
  // The root counts as valid here: with three items, ids 0 to 3 pass.
  const auto valid = [this](int id) { return id >= 0 && static_cast<std::size_t>(id) <= menu_.size(); };
  if (method == "GetLayout") {
    gint32 parent = 0;
    g_variant_get_child(parameters, 0, "i", &parent);
    if (parent != 0) return nullptr;  // the menu is flat
    // Brought up to date before the reply is built, so the revision and the layout in it belong
    // together. The requested depth and property names are ignored, and the full menu is sent.
    refresh_menu();
    return g_variant_new("(u@(ia{sv}av))", menu_revision_, menu_layout());
  }
  if (method == "GetGroupProperties") {
    GVariant* ids = g_variant_get_child_value(parameters, 0);
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    // `list` points into `ids`, so `ids` is released only after the loop.
    const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    // Unknown ids are left out of the answer and do not fail the whole call.
    for (gsize i = 0; i < count; ++i)
      if (valid(list[i])) g_variant_builder_add(&items, "(i@a{sv})", list[i], menu_item_properties(list[i]));
    g_variant_unref(ids);
    return g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&items));
  }
  if (method == "GetProperty") {
    gint32 id = 0;
    const gchar* name = nullptr;
    // `name` is borrowed from `parameters` and must not be freed.
    g_variant_get(parameters, "(i&s)", &id, &name);
    if (!valid(id)) return nullptr;
    GVariant* properties = menu_item_properties(id);
    GVariant* value = g_variant_lookup_value(properties, name, nullptr);
    // The built dictionary is still floating; it has to be sunk before it can be released. `value`
    // holds a reference of its own and outlives it.
    g_variant_unref(g_variant_ref_sink(properties));
    if (!value) return nullptr;
    GVariant* reply = g_variant_new("(@v)", g_variant_new_variant(value));
    g_variant_unref(value);
    return reply;
  }
  if (method == "Event") {
    gint32 id = 0;
    const gchar* event = nullptr;
    // The event's data and timestamp are skipped.
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (!valid(id)) return nullptr;
    // Other events, such as hovering, are accepted and have no effect.
    if (g_strcmp0(event, "clicked") == 0) clicked(id);
    return g_variant_new("()");
  }
  if (method == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const gchar* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      // A bad id is collected for the reply and the remaining events are still handled, unlike in
      // `Event`, where it fails the call.
      if (!valid(id))
        g_variant_builder_add(&errors, "i", id);
      else if (g_strcmp0(event, "clicked") == 0)
        clicked(id);
    }
    g_variant_iter_free(events);
    return g_variant_new("(@ai)", g_variant_builder_end(&errors));
  }
  // True tells the host to fetch the layout again before it opens the menu.
  if (method == "AboutToShow") return g_variant_new("(b)", refresh_menu());
  if (method == "AboutToShowGroup") {
    const bool changed = refresh_menu();
    GVariantBuilder updates;
    g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
    // A change is reported for the root alone, which covers the flat menu as a whole.
    if (changed) g_variant_builder_add(&updates, "i", 0);
    return g_variant_new("(@ai@ai)", g_variant_builder_end(&updates),
                         g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0));
  }
  return nullptr;
}

}  // namespace engine::host
