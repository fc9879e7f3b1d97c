#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dom/resources.h"
#include "engine/host/tray_icon.h"

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusNodeInfo GDBusNodeInfo;
typedef struct _GVariant GVariant;

namespace engine::host {

// The tray icon as a status notifier item on the session bus, with its menu
// exported as a D-Bus menu: the icon travels as pixels of the program's PNG
// images, the tooltip's first line is its title and the rest its text. It is
// shown while a watcher on the bus says a host is registered; the watcher
// may come and go while the program runs. Activation is the double click; a
// menu item clicked in the host runs its command once the host has its reply.
class StatusNotifierIcon : public TrayIcon {
 public:
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

  // `bus` null: the session bus. `id` names the program to the host.
  StatusNotifierIcon(const dom::Resources& resources, std::string id, GDBusConnection* bus = nullptr);
  ~StatusNotifierIcon() override;
  StatusNotifierIcon(const StatusNotifierIcon&) = delete;
  StatusNotifierIcon& operator=(const StatusNotifierIcon&) = delete;

  // False when there is no session bus or the item cannot be exported.
  bool install(Handlers handlers) override;
  bool shown() const override { return registered_ && host_registered_; }
  void set_icon(const std::string& image_url, const std::string& tooltip) override;
  void remove() override;

  // The item's bus name while installed.
  const std::string& bus_name() const { return bus_name_; }

  // Called from the D-Bus handlers.
  GVariant* item_property(const std::string& name) const;
  GVariant* menu_property(const std::string& name) const;
  GVariant* call_item(const std::string& method, GVariant* parameters);
  GVariant* call_menu(const std::string& method, GVariant* parameters);
  void watcher_appeared();
  void watcher_vanished();
  void host_registered(bool registered);
  void host_unregistered();
  void item_registered(bool registered);
  void run_pending();

 private:
  GVariant* pixmap() const;
  GVariant* tooltip() const;
  GVariant* menu_layout() const;
  GVariant* menu_item_properties(int id) const;
  // Asks the program for its menu now; true when it changed.
  bool refresh_menu();
  void clicked(int id);
  void later(std::function<void()> action);
  void read_host_registered();
  void report_shown(bool was);
  void emit(const char* path, const char* interface, const char* signal, GVariant* parameters);

  const dom::Resources& resources_;
  std::string id_;
  GDBusConnection* bus_ = nullptr;
  Handlers handlers_;
  std::string bus_name_;
  GDBusNodeInfo* item_info_ = nullptr;
  GDBusNodeInfo* menu_info_ = nullptr;
  unsigned item_object_ = 0;
  unsigned menu_object_ = 0;
  unsigned watch_ = 0;
  unsigned host_signals_ = 0;
  unsigned idle_ = 0;
  bool watcher_present_ = false;
  bool registered_ = false;
  bool host_registered_ = false;
  std::string image_url_;
  std::string title_;
  std::string text_;
  std::vector<MenuItem> menu_;
  std::uint32_t menu_revision_ = 1;
  std::vector<std::function<void()>> pending_;  // run from an idle source
  // Cancelled on removal: the calls in flight then leave the icon alone.
  GCancellable* calls_ = nullptr;
};

}  // namespace engine::host
