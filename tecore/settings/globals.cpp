#include "tecore/settings/globals.h"

#include "tecore/transport/transport_hooks.h"

namespace TeCore {

// In this order: the history first, then the settings.
history _history;
setting _setting;

namespace {

proxy_record stored_proxy() {
  const tvr_proxy stored = _setting.getProxy();
  proxy_record proxy;
  proxy.enabled = stored.enable;
  proxy.host = stored.host;
  proxy.port = stored.port;
  proxy.user = stored.user;
  proxy.password = stored.password;
  return proxy;
}

// Connects the stored proxy to the transport, which reads it anew for every
// request, so a change on the settings page applies to the next request.
// Defined after _setting so that it is built after it and gone before it.
struct proxy_installer {
  proxy_installer() { set_proxy_source(stored_proxy); }
  ~proxy_installer() { set_proxy_source({}); }
  proxy_installer(const proxy_installer&) = delete;
  proxy_installer& operator=(const proxy_installer&) = delete;
};

const proxy_installer install_proxy;

}  // namespace
}  // namespace TeCore
