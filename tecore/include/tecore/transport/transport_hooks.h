#pragma once
// What the transport needs from the layers above it, connected by them at
// start-up: the proxy settings (read anew for every request) and whom to tell
// that a connection succeeded. Until connected, there is no proxy and nobody
// is told.

#include <functional>
#include <string>

namespace TeCore {

struct proxy_record {
  bool enabled = false;  // the proxy is used exactly when this is set
  std::string host;
  std::string port;
  std::string user;      // "Basic" credentials are sent whenever enabled,
  std::string password;  // even when both are empty
};

using proxy_source = std::function<proxy_record()>;
using online_listener = std::function<void()>;

// Installs the proxy source; an empty function restores "no proxy".
void set_proxy_source(proxy_source source);
proxy_record current_proxy();

// Installs the listener called after every successful plain connection; an
// empty function removes it.
void set_online_listener(online_listener listener);
void notify_online();

}  // namespace TeCore
