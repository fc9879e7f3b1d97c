#pragma once
// Where the service is and how long a request may take, read from the
// environment (see README.md for the variables).

#include <chrono>
#include <string>
#include <string_view>

#include "tecore/transport/request_endpoint.h"

namespace TeCore {

struct service_settings {
  std::string host = "localhost";  // KILVO_SERVICE_HOST
  std::string zrp_port = "8080";   // KILVO_ZRP_PORT: ZRP frames and the push channel
  std::string tls_port = "8443";   // KILVO_TLS_PORT: sign-in over TLS
  std::string query_port = "81";   // KILVO_QUERY_PORT: query pages
  std::string web_port = "8000";   // KILVO_WEB_PORT: web pages (registration, password reset)
  std::string ca_file;             // KILVO_TLS_CA_FILE: trusted roots; empty = the system's
  std::chrono::milliseconds connect_timeout{15000};   // KILVO_CONNECT_TIMEOUT_MS
  std::chrono::milliseconds exchange_timeout{60000};  // KILVO_EXCHANGE_TIMEOUT_MS
  // The whole exchange of a query page. Address-book lookups run on the GUI
  // thread and wait for their page, so a stalled service must not hold the
  // window longer than this.
  std::chrono::milliseconds query_timeout{5000};  // KILVO_QUERY_TIMEOUT_MS
};

// The defaults overridden by every variable that is set and valid.
service_settings service_settings_from_environment();

// The settings in force: read from the environment on first use unless set.
service_settings current_service_settings();

// Replaces the settings in force (tests, embedding programs).
void set_service_settings(const service_settings& settings);

// The address of one of the service's web pages, `path` from its leading "/":
// "http://" + host + ":" + web port + path, from the settings in force.
std::string web_page_url(std::string_view path);
// The same page as a request to the web host and port.
request_endpoint web_page_endpoint(std::string_view path);

}  // namespace TeCore
