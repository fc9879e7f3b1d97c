/*
 * Checks how service settings are read from the KILVO_ environment variables and how URLs and
 * endpoints are then derived from the settings in force. Two pieces of process-wide state are
 * involved: the environment, and the settings installed by set_service_settings. The URL and
 * endpoint helpers take no settings argument, so a test has to install its own before calling
 * them. A last test covers copying of the exception that carries a network error code.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tecore/transport/network_exception.h"
#include "tecore/transport/request_endpoint.h"
#include "tecore/transport/service_settings.h"

namespace {

using namespace std::chrono_literals;

TEST(ServiceSettings, DefaultsAndEnvironment) {
  // Variables inherited from the shell that runs the tests would otherwise hide the defaults.
  for (const char* name : {"KILVO_SERVICE_HOST", "KILVO_ZRP_PORT", "KILVO_TLS_PORT", "KILVO_QUERY_PORT",
                           "KILVO_WEB_PORT", "KILVO_TLS_CA_FILE", "KILVO_CONNECT_TIMEOUT_MS",
                           "KILVO_EXCHANGE_TIMEOUT_MS", "KILVO_QUERY_TIMEOUT_MS"}) {
    unsetenv(name);
  }
  TeCore::service_settings settings = TeCore::service_settings_from_environment();
  EXPECT_EQ(settings.host, "localhost");
  EXPECT_EQ(settings.zrp_port, "8080");
  EXPECT_EQ(settings.tls_port, "8443");
  EXPECT_EQ(settings.query_port, "81");
  EXPECT_EQ(settings.web_port, "8000");
  EXPECT_EQ(settings.ca_file, "");
  EXPECT_EQ(settings.connect_timeout, 15s);
  EXPECT_EQ(settings.exchange_timeout, 60s);
  EXPECT_EQ(settings.query_timeout, 5s);

  setenv("KILVO_SERVICE_HOST", "127.0.0.1", 1);
  setenv("KILVO_ZRP_PORT", "18080", 1);
  setenv("KILVO_TLS_PORT", "18443", 1);
  setenv("KILVO_QUERY_PORT", "", 1);  // empty keeps the default
  setenv("KILVO_WEB_PORT", "18000", 1);
  setenv("KILVO_TLS_CA_FILE", "/tmp/ca.pem", 1);
  // Timeouts are given in milliseconds: 250 is read as 250ms, and 1500 below as one and a half
  // seconds.
  setenv("KILVO_CONNECT_TIMEOUT_MS", "250", 1);
  setenv("KILVO_EXCHANGE_TIMEOUT_MS", "12x", 1);  // not a number keeps the default
  setenv("KILVO_QUERY_TIMEOUT_MS", "1500", 1);
  settings = TeCore::service_settings_from_environment();
  EXPECT_EQ(settings.host, "127.0.0.1");
  EXPECT_EQ(settings.zrp_port, "18080");
  EXPECT_EQ(settings.tls_port, "18443");
  EXPECT_EQ(settings.query_port, "81");
  EXPECT_EQ(settings.web_port, "18000");
  EXPECT_EQ(settings.ca_file, "/tmp/ca.pem");
  EXPECT_EQ(settings.connect_timeout, 250ms);
  EXPECT_EQ(settings.exchange_timeout, 60s);
  EXPECT_EQ(settings.query_timeout, 1500ms);
  unsetenv("KILVO_QUERY_TIMEOUT_MS");
  unsetenv("KILVO_WEB_PORT");
}

TEST(ServiceSettings, WebPagesGoToTheWebPortOfTheServiceHost) {
  TeCore::service_settings settings;
  settings.host = "service.test";
  settings.web_port = "18000";
  TeCore::set_service_settings(settings);
  EXPECT_EQ(TeCore::web_page_url("/register.php"), "http://service.test:18000/register.php");
  const TeCore::request_endpoint endpoint = TeCore::web_page_endpoint("/reset_password.php");
  EXPECT_EQ(endpoint.host, "service.test");
  EXPECT_EQ(endpoint.port, "18000");
  EXPECT_EQ(endpoint.path, "/reset_password.php");
  EXPECT_FALSE(endpoint.body.has_value());
}

TEST(ServiceSettings, ZrpEndpointGoesToTheServiceHost) {
  TeCore::service_settings settings;
  settings.host = "service.test";
  settings.zrp_port = "18080";
  TeCore::set_service_settings(settings);
  // With two arguments the endpoint takes a path and a body; host and port come from the installed
  // settings.
  const TeCore::request_endpoint endpoint("/zrp/msg/", "frame");
  EXPECT_EQ(endpoint.host, "service.test");
  EXPECT_EQ(endpoint.port, "18080");
  EXPECT_EQ(endpoint.path, "/zrp/msg/");
  EXPECT_EQ(endpoint.body, "frame");
  // Three arguments mean host, port and path. The body is then absent, which is distinct from a
  // body that is present but empty.
  EXPECT_FALSE(TeCore::request_endpoint("h", "81", "/p").body.has_value());
}

TEST(NetworkException, CarriesItsCode) {
  const network_exception original(NET_BAD_ENCODING);
  // Starts with a different code, so the check fails if assignment does not replace it.
  network_exception copy(NET_ERROR_OTHER);
  copy = original;
  // Reading through the base class shows that the code survives for handlers that catch only
  // system_exception.
  const system_exception& base = copy;
  EXPECT_EQ(base.code(), 4u);
  EXPECT_EQ(network_exception(original).code(), 4u);
}

}  // namespace
