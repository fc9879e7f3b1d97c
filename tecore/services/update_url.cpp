/*
 * Decides by text alone whether a string may serve as an update address; no name is looked up.
 * is_update_url cuts off the scheme and the path, is_authority splits what is left into host and
 * port, and is_update_host accepts a bracketed IPv6 address, an IPv4 address or a host name. The
 * functions share no state, and the first check that fails settles the answer.
 */
#include "services/update_url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "tecore/services/update_service.h"

namespace TeCore::Svc {
namespace {

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_host_label(std::string_view label) {
  return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
         std::all_of(label.begin(), label.end(), is_label_char);
}

bool is_host_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    // Without a further dot the count is npos - start, which substr cuts to the rest. "a..b" and
    // "a.b." both yield an empty label and fail.
    if (!is_host_label(host.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_address(int family, std::string_view text) {
  // inet_pton needs a terminated string, which a view does not promise.
  const std::string copy(text);
  unsigned char buffer[16];
  return inet_pton(family, copy.c_str(), buffer) == 1;
}

bool is_port(std::string_view text) {
  // Five digits at most keep std::stoi within 99999, so it cannot overflow.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int port = std::stoi(std::string(text));
  return port >= 1 && port <= 65535;
}

// Splits "host[:port]" (or "[v6][:port]") and checks both halves.
bool is_authority(std::string_view authority) {
  std::string_view host = authority;
  std::string_view port;
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // Only a colon behind the bracket starts a port: "[::1]:80" is split at 5, while in "[::1]" the
  // last colon, at 2, belongs to the address.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!is_port(port)) return false;
  }
  return is_update_host(host);
}

}  // namespace

bool is_update_host(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    return is_address(AF_INET6, host.substr(1, host.size() - 2));
  return is_address(AF_INET, host) || is_host_name(host);
}

bool is_update_url(std::string_view url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return false;
  const std::string_view rest = url.substr(scheme.size());
  // Without a slash this is npos, and the authority is all of the rest.
  const std::size_t path_at = rest.find('/');
  const std::string_view authority = rest.substr(0, path_at);
  // "?" and "#" before any path would end the authority for libcurl but not
  // here; control characters and blanks have no place in an address at all.
  const bool clean = std::none_of(url.begin(), url.end(),
                                  [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
  return clean && authority.find_first_of("?#") == std::string_view::npos && is_authority(authority);
}

}  // namespace TeCore::Svc
