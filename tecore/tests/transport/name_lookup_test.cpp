// The connect limit abandons a name lookup that does not return.

#include "transport/name_lookup.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include <condition_variable>
#include <mutex>

#include "tecore/transport/http_client.h"
#include "tecore/transport/network_exception.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// A lookup that answers only once the test lets it.
class HeldLookup {
 public:
  std::vector<asio::ip::tcp::endpoint> operator()(const std::string&, const std::string&,
                                                  boost::system::error_code& error) {
    std::unique_lock lock(mutex_);
    // The predicate covers a release that comes before the wait begins, as well as wake-ups
    // without a cause.
    released_.wait(lock, [this] { return released; });
    error = asio::error::host_not_found;
    return {};
  }
  void release() {
    std::lock_guard lock(mutex_);
    released = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool released = false;
};

TEST(NameLookup, TheConnectLimitAbandonsALookupThatHangs) {
  TeCore::service_settings settings;
  settings.connect_timeout = 100ms;
  TeCore::set_service_settings(settings);
  TeCore::set_proxy_source({});
  // Shared ownership matters because the lookup can outlast the request that gave it up; the
  // lambda's copy keeps the mutex and the condition alive for as long as the function exists.
  auto held = std::make_shared<HeldLookup>();
  TeCore::Transport::set_lookup_function(
      [held](const std::string& host, const std::string& port, boost::system::error_code& error) {
        return (*held)(host, port, error);
      });

  // Stays -1 if the request ends without a network failure. The main thread reads it only after
  // the request thread has been joined.
  int code = -1;
  // boost::thread offers a timed join, which std::thread lacks.
  boost::thread request([&] {
    TeCore::reply_holder reply;
    try {
      TeCore::post_request(TeCore::request_endpoint("slow.example", "80", "/"), reply);
    } catch (const network_exception& e) {
      code = static_cast<int>(e.code());
    }
  });
  // The lookup is still held: only the limit can end the request.
  const bool ended = request.try_join_for(boost::chrono::seconds(20));
  // Release comes before the plain join: if the limit had not worked, the request would still be
  // waiting for the lookup, and joining first would hang the test.
  held->release();
  if (!ended) request.join();
  EXPECT_TRUE(ended) << "the request waited for the lookup";
  EXPECT_EQ(code, NET_ERROR_OTHER);
  // Takes the held lookup out again, so that later tests in this process do not use it.
  TeCore::Transport::set_lookup_function({});
}

}  // namespace
