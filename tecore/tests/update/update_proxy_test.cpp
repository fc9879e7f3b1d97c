/*
 * Runs the same downloads through a real tinyproxy and checks which way the request took. A test
 * starts a proxy, optionally makes it the configured one with use_proxy, downloads a good package,
 * and then looks for the package path in the proxy's log. Success alone proves little, since the
 * simulator can also be reached directly. Without tinyproxy the tests are skipped.
 */
#include <cstdlib>

#include "devservice/testing/tiny_proxy.h"
#include "tecore/transport/transport_hooks.h"
#include "update/update_fixture.h"

namespace TeCoreTest {
namespace {

using kilvo::dev::UpdateVariant;
using kilvo::dev::testing::TinyProxy;
using kilvo::dev::testing::TinyProxyOptions;

class UpdateProxy : public UpdateTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test tries to start a missing
    // program.
    if (TinyProxy::program().empty()) GTEST_SKIP() << "tinyproxy is not installed";
  }

  // Takes effect after the fixture's constructor has set the default record, and the fixture's
  // destructor clears it again.
  void use_proxy(const TinyProxy& proxy, std::string user = "", std::string password = "") {
    TeCore::proxy_record record;
    record.enabled = true;
    record.host = "127.0.0.1";
    record.port = std::to_string(proxy.port());
    record.user = std::move(user);
    record.password = std::move(password);
    // The record is captured by value because the source is called after this function has
    // returned.
    TeCore::set_proxy_source([record] { return record; });
  }

  // The log is searched for the offer's path, so a line about another request does not count.
  static bool forwarded(const TinyProxy& proxy, const kilvo::dev::UpdateOffer& offer) {
    return proxy.log().find(offer.path) != std::string::npos;
  }
};

TEST_F(UpdateProxy, DownloadsThroughAProxyWithoutCredentials) {
  TinyProxy proxy(TinyProxyOptions{});
  use_proxy(proxy);
  const kilvo::dev::UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  EXPECT_EQ(reports_.successes(), 1);
  EXPECT_TRUE(forwarded(proxy, good)) << proxy.log();
  ASSERT_EQ(service_.request_count(), 1u);
  // The header is meant for the proxy alone and must not show up at the simulator.
  EXPECT_FALSE(service_.requests()[0].header("Proxy-Authorization"));
}

TEST_F(UpdateProxy, DownloadsThroughAProxyThatWantsCredentials) {
  TinyProxy proxy(TinyProxyOptions{"kilvo", "s3cret", {}});
  // Same credentials as the proxy demands; the next-but-one line's download would otherwise be
  // turned away.
  use_proxy(proxy, "kilvo", "s3cret");
  const kilvo::dev::UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  EXPECT_EQ(reports_.successes(), 1);
  EXPECT_TRUE(forwarded(proxy, good)) << proxy.log();
}

TEST_F(UpdateProxy, NoUserSendsNoCredentials) {
  TinyProxy proxy(TinyProxyOptions{"kilvo", "s3cret", {}});
  use_proxy(proxy);
  download(offer(UpdateVariant::good));
  // The proxy's refusal is an HTTP reply like any other: its body fails the digest.
  EXPECT_EQ(reports_.failures(), 1);
  // The refusal came from the proxy itself, so nothing reached the simulator.
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(UpdateProxy, ProxyOffIgnoresTheEnvironment) {
  TinyProxy proxy(TinyProxyOptions{});
  // The variables point to a proxy that really works, so a client that obeyed them would still
  // succeed. Only the log check at the end can reveal it. They are unset before the checks, as
  // later tests share the environment.
  const std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
  ::setenv("http_proxy", address.c_str(), 1);
  ::setenv("HTTP_PROXY", address.c_str(), 1);
  ::setenv("no_proxy", "", 1);
  const kilvo::dev::UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("no_proxy");
  EXPECT_EQ(reports_.successes(), 1);
  EXPECT_FALSE(forwarded(proxy, good)) << proxy.log();
}

TEST_F(UpdateProxy, ProxyOnIgnoresTheEnvironmentsExclusions) {
  TinyProxy proxy(TinyProxyOptions{});
  // The simulator's address is also what no_proxy lists below, so honouring that list would bypass
  // this proxy and leave its log without the path.
  use_proxy(proxy);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  const kilvo::dev::UpdateOffer good = offer(UpdateVariant::good);
  download(good);
  ::unsetenv("no_proxy");
  EXPECT_EQ(reports_.successes(), 1);
  EXPECT_TRUE(forwarded(proxy, good)) << proxy.log();
}

}  // namespace
}  // namespace TeCoreTest
