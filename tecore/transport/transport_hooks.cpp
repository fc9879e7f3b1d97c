#include "tecore/transport/transport_hooks.h"

#include <mutex>
#include <utility>

namespace TeCore {
namespace {

std::mutex hooks_mutex;
proxy_source installed_proxy_source;
online_listener installed_online_listener;

}  // namespace

void set_proxy_source(proxy_source source) {
  std::lock_guard lock(hooks_mutex);
  installed_proxy_source = std::move(source);
}

proxy_record current_proxy() {
  proxy_source source;
  {
    std::lock_guard lock(hooks_mutex);
    source = installed_proxy_source;
  }
  // Called outside our lock: the settings object takes its own.
  return source ? source() : proxy_record{};
}

void set_online_listener(online_listener listener) {
  std::lock_guard lock(hooks_mutex);
  installed_online_listener = std::move(listener);
}

void notify_online() {
  online_listener listener;
  {
    std::lock_guard lock(hooks_mutex);
    listener = installed_online_listener;
  }
  if (listener) listener();
}

}  // namespace TeCore
