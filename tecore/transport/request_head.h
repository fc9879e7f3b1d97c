#pragma once
// The bytes of the request heads, in the exact order and spelling the
// service expects.

#include <optional>
#include <string>

#include "tecore/transport/request_endpoint.h"
#include "tecore/transport/transport_hooks.h"

namespace TeCore::Transport {

// The host as a Host line names it: an IPv6 address in brackets.
std::string bracketed_host(const std::string& host);

// host ":" port, with an IPv6 address in brackets: the form of both the
// proxied request's target and the tunnel's CONNECT line.
std::string host_port(const std::string& host, const std::string& port);

// "Basic" credentials for the proxy: base64 of user ":" password.
std::string proxy_credentials(const proxy_record& proxy);

// The head of the POST: request line, the fixed headers, the proxy
// credentials when given, "Connection: close" and the empty line.
std::string request_head(const std::string& target, const request_endpoint& endpoint,
                         const std::optional<std::string>& credentials);

// The head that opens a tunnel through the proxy to host:port.
std::string connect_head(const std::string& host, const std::string& port, const std::string& credentials);

}  // namespace TeCore::Transport
