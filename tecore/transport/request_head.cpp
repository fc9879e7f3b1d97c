/*
 * Builds the heads of the POST and CONNECT requests as text and sends nothing itself. Both share
 * the bracketing of IPv6 hosts, and the credentials they take are already encoded.
 */
#include "request_head.h"

#include "tecore/util/digest.h"

namespace TeCore::Transport {

// A colon is the only sign of an IPv6 address: "::1" becomes "[::1]", while "localhost" stays as
// it is. The host must therefore come without port or brackets.
std::string bracketed_host(const std::string& host) {
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

std::string host_port(const std::string& host, const std::string& port) {
  return bracketed_host(host) + ":" + port;
}

std::string proxy_credentials(const proxy_record& proxy) {
  return base64_encode(proxy.user + ":" + proxy.password);
}

std::string request_head(const std::string& target, const request_endpoint& endpoint,
                         const std::optional<std::string>& credentials) {
  // An absent body is announced as 0 bytes, the same as an empty one.
  const std::size_t length = endpoint.body ? endpoint.body->size() : 0;
  std::string head;
  head += "POST " + target + " HTTP/1.1\r\n";
  head += "User-Agent: Zrp Client\r\n";
  // The host without its port, also through the proxy.
  head += "Host: " + bracketed_host(endpoint.host) + "\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += "Content-Type: application/octet-stream\r\n";
  head += "Accept: */*\r\n";
  // These are the two codings that reply_reader reports as compressed.
  head += "Accept-Encoding: gzip,deflate\r\n";
  head += "Enc: UTF-16LE\r\n";
  if (credentials) head += "Proxy-Authorization: Basic " + *credentials + "\r\n";
  head += "Connection: close\r\n";
  head += "\r\n";
  return head;
}

std::string connect_head(const std::string& host, const std::string& port, const std::string& credentials) {
  const std::string authority = host_port(host, port);
  std::string head;
  head += "CONNECT " + authority + " HTTP/1.1\r\n";
  // Unlike the POST, this Host line includes the port, and no "Connection: close" follows because
  // the connection has to live on as the tunnel.
  head += "Host: " + authority + "\r\n";
  head += "User-Agent: Zrp Client\r\n";
  head += "Proxy-Authorization: Basic " + credentials + "\r\n";
  head += "\r\n";
  return head;
}

}  // namespace TeCore::Transport
