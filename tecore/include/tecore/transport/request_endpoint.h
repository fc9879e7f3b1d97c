#pragma once
// Where one request goes and what it carries.

#include <optional>
#include <string>

namespace TeCore {

struct request_endpoint {
  // A ZRP request to the service host on its ZRP port ("8080" by default).
  request_endpoint(std::string path, std::string body);
  // A request without a body (query pages).
  request_endpoint(std::string host, std::string port, std::string path);
  // A request with a body to a host and port of the caller's choice.
  request_endpoint(std::string host, std::string port, std::string path, std::string body);

  std::string host;  // host name, without port
  std::string port;  // decimal port text
  std::string path;  // request target as sent to the host, query string included
  // The request body bytes; absent for a request without one (sent as
  // "Content-Length: 0" and nothing after the head).
  std::optional<std::string> body;
};

}  // namespace TeCore
