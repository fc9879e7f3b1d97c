/*
 * Claims the watcher's name on a D-Bus connection, answers registrations and property reads from
 * its own state, and calls back into items as a panel would. Incoming calls reach on_call and
 * on_property while the GLib context is iterated, and both find items_ and host_ through the
 * object's own pointer. Outgoing reads and clicks go through call(), which iterates the same
 * context until a reply or a deadline. A registration therefore shows in items() after pump() or a
 * call to an item has run. Check owning() after construction, since the name can be refused.
 */
#pragma once

// A status notifier watcher written for the tests, and the host's side of
// the bus: it takes items' registrations, says whether a host is registered,
// and reads an item's icon, tooltip and menu and clicks its items the way a
// panel does. It runs on the test thread's GLib context: every call to the
// item is asynchronous and pumps that context until its reply (the item
// answers on the same thread).

#include <gio/gio.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace TeGui::testing {

class NotifierWatcher {
 public:
  struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> argb;
    bool operator==(const Pixmap&) const = default;
  };
  struct Tooltip {
    std::string title;
    std::string text;
    bool operator==(const Tooltip&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Tooltip& t) {
      return out << t.title << " | " << t.text;
    }
  };
  struct MenuEntry {
    int id = 0;
    std::string label;  // empty for a separator
    bool enabled = true;
    bool operator==(const MenuEntry&) const = default;
    // Lets a failed comparison print readable entries: id 3, label Quit, disabled gives 3 "Quit"
    // grayed.
    friend std::ostream& operator<<(std::ostream& out, const MenuEntry& e) {
      return out << e.id << " \"" << e.label << "\"" << (e.enabled ? "" : " grayed");
    }
  };

  // Takes over the caller's reference to the connection: none is added here, yet the destructor
  // drops one.
  explicit NotifierWatcher(GDBusConnection* bus) : bus_(bus) {
    info_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, on_property, nullptr, {}};
    // Registered before the name is requested, so a client that sees the name appear finds the
    // object in place. A failure gives id 0, which leave() treats as nothing to unregister.
    object_ =
        g_dbus_connection_register_object(bus_, kPath, info_->interfaces[0], &vtable, this, nullptr, nullptr);
    // Blocking is possible here because the bus daemon answers, not this thread. Flag 4 tells the
    // daemon not to queue the request, so a name held elsewhere is refused at once.
    GVariant* owner =
        g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", kName, 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (owner) {
      guint32 result = 0;
      g_variant_get(owner, "(u)", &result);
      // Reply 1 means this connection is now the primary owner; reply 3, the name being taken,
      // leaves false.
      owning_ = result == 1;
      g_variant_unref(owner);
    }
  }
  // leave() must come first, as it still uses the connection released below.
  ~NotifierWatcher() {
    leave();
    g_dbus_node_info_unref(info_);
    g_object_unref(bus_);
  }
  // The registration holds this object's address and the destructor drops references, so a copy
  // would break both.
  NotifierWatcher(const NotifierWatcher&) = delete;
  NotifierWatcher& operator=(const NotifierWatcher&) = delete;

  bool owning() const { return owning_; }
  const std::vector<std::string>& items() const { return items_; }

  // A host (a panel) registers or goes.
  void set_host(bool registered) {
    // The flag answers later property reads, while the signal reaches items that are already
    // listening.
    host_ = registered;
    g_dbus_connection_emit_signal(
        bus_, nullptr, kPath, kName,
        registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr, nullptr);
  }
  // The watcher leaves the bus, as when the panel ends.
  void leave() {
    if (object_) g_dbus_connection_unregister_object(bus_, object_);
    // Clearing the id, and owning_ below, makes a second leave() harmless, such as the
    // destructor's after a test's own.
    object_ = 0;
    if (!owning_) return;
    owning_ = false;
    GVariant* released = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", kName), nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (released) g_variant_unref(released);
  }

  Pixmap pixmap(const std::string& item) {
    // A failed read and an empty icon list both return this 0 by 0 pixmap without bytes.
    Pixmap pixmap;
    GVariant* value = item_property(item, "IconPixmap");
    if (!value) return pixmap;
    if (g_variant_n_children(value) > 0) {
      GVariant* bytes = nullptr;
      // Reads the first size on offer; later ones are ignored. The @ay form hands out a new
      // reference, released below.
      g_variant_get_child(value, 0, "(ii@ay)", &pixmap.width, &pixmap.height, &bytes);
      gsize size = 0;
      const auto* data = static_cast<const unsigned char*>(g_variant_get_fixed_array(bytes, &size, 1));
      // The bytes belong to the variant, so they are copied before it is released. Their count
      // comes from the array, not from width and height.
      pixmap.argb.assign(data, data + size);
      g_variant_unref(bytes);
    }
    g_variant_unref(value);
    return pixmap;
  }
  Tooltip tooltip(const std::string& item) {
    Tooltip tooltip;
    GVariant* value = item_property(item, "ToolTip");
    if (!value) return tooltip;
    const gchar* title = nullptr;
    const gchar* text = nullptr;
    // Skips the icon name and icon pixmaps. The & strings point into value and must be copied
    // before the unref.
    g_variant_get(value, "(&sa(iiay)&s&s)", nullptr, nullptr, &title, &text);
    tooltip = {title, text};
    g_variant_unref(value);
    return tooltip;
  }
  // The menu as a panel shows it: after AboutToShow, the layout's items.
  std::vector<MenuEntry> menu(const std::string& item) {
    std::vector<MenuEntry> entries;
    // Id 0 is the menu's root. The answer is dropped, so a failure here does not stop the layout
    // from being read.
    unref(call(item, "/MenuBar", "com.canonical.dbusmenu", "AboutToShow", g_variant_new("(i)", 0)));
    // Asks from root 0 at unlimited depth (-1), with an empty name list meaning every property.
    GVariant* reply = call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                           g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (!reply) return entries;
    GVariant* children = nullptr;
    // Skips the revision and the root's own id and properties, keeping its children. Nested
    // submenus are not collected.
    g_variant_get(reply, "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* child = g_variant_get_child_value(children, i);
      GVariant* node = g_variant_get_variant(child);
      MenuEntry entry;
      GVariant* properties = nullptr;
      g_variant_get(node, "(i@a{sv}av)", &entry.id, &properties, nullptr);
      const gchar* label = nullptr;
      // A missing label or enabled property leaves the MenuEntry default, so an entry with neither
      // is blank and enabled.
      if (g_variant_lookup(properties, "label", "&s", &label)) entry.label = label;
      // GLib writes an int-sized gboolean, so it needs its own variable rather than the address of
      // the bool field.
      gboolean enabled = TRUE;
      if (g_variant_lookup(properties, "enabled", "b", &enabled)) entry.enabled = enabled;
      entries.push_back(entry);
      g_variant_unref(properties);
      g_variant_unref(node);
      g_variant_unref(child);
    }
    g_variant_unref(children);
    g_variant_unref(reply);
    return entries;
  }
  // True means the item replied without an error; it does not tell what the click did.
  bool click(const std::string& item, int id) {
    GVariant* reply =
        call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
             g_variant_new("(is@vu)", id, "clicked", g_variant_new_variant(g_variant_new_int32(0)), 0u));
    return unref(reply);
  }
  bool activate(const std::string& item) {
    return unref(call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                      g_variant_new("(ii)", 10, 10)));
  }

  // Runs what is ready on this thread's GLib context.
  static void pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

 private:
  static constexpr const char* kName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kPath = "/StatusNotifierWatcher";
  static constexpr const char* kXml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface></node>)xml";

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* watcher = static_cast<NotifierWatcher*>(data);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
      const gchar* service = nullptr;
      g_variant_get(parameters, "(&s)", &service);
      // Stored as sent and in order of arrival, so a repeated registration appears twice. Growth
      // can move the strings, so do not hold references from items() across a pump.
      watcher->items_.push_back(service);
    }
    // Both declared methods return nothing. A host's registration also gets this empty reply, but
    // host_ changes through set_host() alone.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                               GError**, gpointer data) {
    auto* watcher = static_cast<NotifierWatcher*>(data);
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(watcher->host_);
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    // The remaining declared property is the item list. The length is passed because the array has
    // no closing null, and GLib copies the strings.
    std::vector<const char*> names;
    for (const std::string& item : watcher->items_) names.push_back(item.c_str());
    return g_variant_new_strv(names.data(), static_cast<gssize>(names.size()));
  }

  // Releases a reply if there is one and reports whether it existed, which is how click() and
  // activate() get their result.
  static bool unref(GVariant* reply) {
    if (reply) g_variant_unref(reply);
    return reply != nullptr;
  }

  // The reply of a call to the item, or null on an error or after the deadline.
  GVariant* call(const std::string& item, const char* path, const char* interface, const char* method,
                 GVariant* parameters) {
    struct Pending {
      bool done = false;
      GVariant* reply = nullptr;
    } pending;
    // Consumes the floating parameters. The callback writes to pending on this stack frame, so the
    // 30-second call timeout must stay below the 60-second wait further down.
    g_dbus_connection_call(
        bus_, item.c_str(), path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 30000,
        nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          pending->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
          pending->done = true;
        },
        &pending);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pending.done && std::chrono::steady_clock::now() < limit) {
      // Does not block, so the deadline is checked again after each pass; the short sleep avoids
      // spinning when nothing is ready.
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pending.reply;
  }
  GVariant* item_property(const std::string& item, const char* name) {
    GVariant* reply = call(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // Get wraps the value in a variant. The unwrapped value has its own reference, so it outlives
    // reply and the caller must release it.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }

  GDBusConnection* bus_;
  GDBusNodeInfo* info_ = nullptr;
  unsigned object_ = 0;
  bool owning_ = false;
  bool host_ = false;
  std::vector<std::string> items_;
};

}  // namespace TeGui::testing
