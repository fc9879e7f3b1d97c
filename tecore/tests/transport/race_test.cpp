// Requests from many threads at once, while the proxy setting changes under
// them (run under ThreadSanitizer with the tsan label).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devservice/service.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"

namespace {

using namespace std::chrono_literals;

TEST(TransportRace, ConcurrentRequestsWhileTheProxyChanges) {
  kilvo::dev::Service service;
  service.set_default_reply(kilvo::dev::Reply::octets("reply"));
  TeCore::service_settings settings;
  settings.host = "127.0.0.1";
  settings.zrp_port = std::to_string(service.zrp_port());
  settings.exchange_timeout = 10s;
  TeCore::set_service_settings(settings);
  std::atomic<int> online{0};
  TeCore::set_online_listener([&] { ++online; });

  // Six threads with ten requests each make 60 deliveries and 60 online reports, and both counts
  // must match exactly.
  constexpr int kThreads = 6;
  constexpr int kRequests = 10;
  std::atomic<int> delivered{0};
  std::atomic<bool> stop{false};
  // The "proxy" is the simulator itself, so every request succeeds either way.
  std::thread settings_page([&] {
    // Each pass installs a new source with the proxy switched the other way, so requests find it
    // sometimes on and sometimes off.
    for (bool enabled = false; !stop; enabled = !enabled) {
      // `enabled` is captured by value, so each source keeps the setting of its own pass. A
      // reference would let request threads read the loop variable while this thread changes it.
      TeCore::set_proxy_source([&service, enabled] {
        TeCore::proxy_record proxy;
        proxy.enabled = enabled;
        proxy.host = "127.0.0.1";
        proxy.port = std::to_string(service.query_port());
        return proxy;
      });
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < kRequests; ++i) {
        TeCore::reply_holder reply;
        TeCore::post_request(TeCore::request_endpoint("/zrp/msg/", std::string("\x07\x00", 2)), reply);
        if (reply.body == "reply") ++delivered;
      }
    });
  }
  // The workers are joined before `stop` is set, so the proxy setting keeps changing until the
  // last request is done.
  for (auto& worker : workers) worker.join();
  stop = true;
  settings_page.join();
  // The source and the listener hold references to locals of this test, so both are cleared before
  // those locals go away.
  TeCore::set_proxy_source({});
  TeCore::set_online_listener({});
  EXPECT_EQ(delivered, kThreads * kRequests);
  EXPECT_EQ(online, kThreads * kRequests);
}

}  // namespace
