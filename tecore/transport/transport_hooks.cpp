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

// Hooks are copied out under the lock and called outside it: the proxy source
// takes the settings object's own lock.
template <class Hook>
Hook read_hook(Hook installed_hooks::*member) {
  installed_hooks& h = hooks();
  std::lock_guard lock(h.mutex);
  return h.*member;
}

template <class Hook>
void write_hook(Hook installed_hooks::*member, Hook hook) {
  installed_hooks& h = hooks();
  std::lock_guard lock(h.mutex);
  h.*member = std::move(hook);
}

}  // namespace

void set_proxy_source(proxy_source source) { write_hook(&installed_hooks::proxy, std::move(source)); }

proxy_record current_proxy() {
  const proxy_source source = read_hook(&installed_hooks::proxy);
  return source ? source() : proxy_record{};
}

void set_online_listener(online_listener listener) {
  write_hook(&installed_hooks::online, std::move(listener));
}

void notify_online() {
  const online_listener listener = read_hook(&installed_hooks::online);
  if (listener) listener();
}

}  // namespace TeCore
