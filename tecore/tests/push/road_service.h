#pragma once
// The simulator with its TLS sign-in road on chosen ports (0: any free one),
// and the core's service settings pointing at it: how the road tests start
// the service and start it again after an outage on the same ports.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "devservice/service.h"
#include "devservice/session_road.h"
#include "devservice/testing/test_pki.h"
#include "tecore/transport/service_settings.h"

struct road_ports {
  std::uint16_t zrp = 0;
  std::uint16_t tls = 0;
  std::uint16_t query = 0;
};

inline std::unique_ptr<kilvo::dev::Service> start_road_service(
    const kilvo::dev::testing::TestPki& pki, std::shared_ptr<kilvo::dev::model::Model> model,
    kilvo::dev::SessionRoad& road, road_ports ports, const std::string& host) {
  kilvo::dev::ServiceOptions options;
  options.tls = pki.server();
  options.model = std::move(model);
  options.zrp_port = ports.zrp;
  options.tls_port = ports.tls;
  options.query_port = ports.query;
  auto service = std::make_unique<kilvo::dev::Service>(options);
  road.serve(*service);
  TeCore::service_settings settings;
  settings.host = host;
  settings.zrp_port = std::to_string(service->zrp_port());
  settings.tls_port = std::to_string(service->tls_port());
  settings.query_port = std::to_string(service->query_port());
  settings.ca_file = pki.ca_file();
  // The poll's lookup and connect are held to this on the test's scaled clock:
  // as long as its other steps, so that a busy machine never fails a connect
  // on loopback. A request's connect is still held to its exchange limit.
  settings.connect_timeout = std::chrono::seconds(310);
  settings.exchange_timeout = std::chrono::seconds(5);
  TeCore::set_service_settings(settings);
  return service;
}
