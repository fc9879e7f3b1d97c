/*
 * Fills in where a request goes and what it carries; a caller that gives only path and body gets
 * host and port from the service settings.
 */
#include "tecore/transport/request_endpoint.h"

#include <utility>

#include "tecore/transport/service_settings.h"

namespace TeCore {

request_endpoint::request_endpoint(std::string path, std::string body)
    : path(std::move(path)), body(std::move(body)) {
  // Host and port come from one copy, so a concurrent change of settings cannot mix two
  // configurations.
  const service_settings settings = current_service_settings();
  host = settings.host;
  port = settings.zrp_port;
}

request_endpoint::request_endpoint(std::string host, std::string port, std::string path)
    : host(std::move(host)), port(std::move(port)), path(std::move(path)) {}

request_endpoint::request_endpoint(std::string host, std::string port, std::string path, std::string body)
    : host(std::move(host)), port(std::move(port)), path(std::move(path)), body(std::move(body)) {}

}  // namespace TeCore
