#include "tecore/transport/transport_hooks.h"

#include <mutex>
#include <utility>

namespace TeCore {
namespace {

struct installed_hooks {
  std::mutex mutex;
  proxy_source proxy;
  online_listener online;
};

// Built on first use, because other libraries' and translation units' static
// objects install hooks while the library loads, possibly before this file's
// statics would have been constructed (which would then wipe what they set).
// Never destroyed: detached threads may still make requests while the
// process exits.
installed_hooks& hooks() {
  static installed_hooks* const instance = new installed_hooks;
  return *instance;
}

}  // namespace

void set_proxy_source(proxy_source source) {
  installed_hooks& h = hooks();
  std::lock_guard lock(h.mutex);
  h.proxy = std::move(source);
}

proxy_record current_proxy() {
  installed_hooks& h = hooks();
  proxy_source source;
  {
    std::lock_guard lock(h.mutex);
    source = h.proxy;
  }
  // Called outside our lock: the settings object takes its own.
  return source ? source() : proxy_record{};
}

void set_online_listener(online_listener listener) {
  installed_hooks& h = hooks();
  std::lock_guard lock(h.mutex);
  h.online = std::move(listener);
}

void notify_online() {
  installed_hooks& h = hooks();
  online_listener listener;
  {
    std::lock_guard lock(h.mutex);
    listener = h.online;
  }
  if (listener) listener();
}

}  // namespace TeCore
