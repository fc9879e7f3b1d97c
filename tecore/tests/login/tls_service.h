#pragma once
// The service simulator with a TLS listener presenting `identity` (by default
// the certificate for localhost that the test CA vouches for), and the core's
// endpoint settings pointed at it (no proxy).

#include <chrono>
#include <memory>
#include <string>

#include "devservice/service.h"
#include "devservice/testing/test_pki.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"

namespace TeCore::Svc {

inline std::unique_ptr<kilvo::dev::Service> start_tls_service(
    const kilvo::dev::testing::TestPki& pki, const kilvo::dev::TlsIdentity* identity = nullptr) {
  using namespace std::chrono_literals;
  kilvo::dev::ServiceOptions options;
  options.tls = identity ? *identity : pki.server();
  auto service = std::make_unique<kilvo::dev::Service>(options);
  service_settings settings;
  settings.host = "localhost";
  settings.zrp_port = std::to_string(service->zrp_port());
  settings.tls_port = std::to_string(service->tls_port());
  settings.query_port = std::to_string(service->query_port());
  settings.ca_file = pki.ca_file();
  settings.connect_timeout = 5s;
  settings.exchange_timeout = 5s;
  set_service_settings(settings);
  set_proxy_source({});
  return service;
}

}  // namespace TeCore::Svc
