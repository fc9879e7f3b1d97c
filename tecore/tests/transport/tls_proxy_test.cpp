// TLS exchanges and exchanges through a proxy, against the service simulator
// with a test PKI made at test time and a real tinyproxy.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "devservice/service.h"
#include "devservice/testing/test_pki.h"
#include "devservice/testing/tiny_proxy.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/last_failure.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"

namespace {

using namespace std::chrono_literals;
using kilvo::dev::Listener;
using kilvo::dev::Reply;
using kilvo::dev::Service;
using kilvo::dev::ServiceOptions;
using kilvo::dev::TlsIdentity;
using kilvo::dev::testing::TestPki;
using kilvo::dev::testing::TinyProxy;
using kilvo::dev::testing::TinyProxyOptions;
using TeCore::reply_holder;
using TeCore::request_endpoint;

// The second byte is zero and would end a plain C string, so the length is explicit: 2 leading
// bytes plus 13 characters of text make 15.
const std::string kFrame("\x07\x00sign-in frame", 15);

std::unique_ptr<Service> start_service(const std::optional<TlsIdentity>& identity) {
  ServiceOptions options;
  options.tls = identity;
  return std::make_unique<Service>(options);
}

// Runs a fresh simulator with the test PKI's server identity for each test, and points the
// client's process-wide settings at it. Tests begin with no proxy; those that want one call
// use_proxy after SetUp.
class SecureAndProxied : public ::testing::Test {
 protected:
  void SetUp() override {
    service = start_service(pki.server());
    service->set_default_reply(Reply::octets("signed in"));
    // The settings naming the test CA are installed before the client context is made, since
    // make_tls_client_context takes no arguments that could name it.
    TeCore::service_settings settings;
    settings.host = "localhost";
    settings.ca_file = pki.ca_file();
    settings.connect_timeout = 5s;
    settings.exchange_timeout = 10s;
    TeCore::set_service_settings(settings);
    TeCore::set_proxy_source({});
    tls = TeCore::make_tls_client_context();
    // A fatal failure in SetUp keeps the test body from running, so tests can dereference tls
    // without checking it.
    ASSERT_TRUE(tls);
  }
  // The proxy source outlives the fixture object, so it is reset here to keep one test's proxy out
  // of the next. Nothing else is touched, which lets this run even when SetUp stopped early.
  void TearDown() override { TeCore::set_proxy_source({}); }

  static std::string port_text(std::uint16_t port) { return std::to_string(port); }
  // The target is a parameter because some tests sign in to a second simulator that presents
  // another certificate.
  request_endpoint sign_in(const Service& target) const {
    return request_endpoint("localhost", port_text(target.tls_port()), "/zrp/msg/", kFrame);
  }
  request_endpoint query() const {
    return request_endpoint("localhost", port_text(service->query_port()), "/page.php?ssid=1");
  }

  void use_proxy(std::uint16_t port, const std::string& user, const std::string& password) {
    // Captures by value: the transport calls this source later, when the arguments of use_proxy
    // are gone.
    TeCore::set_proxy_source([=] {
      TeCore::proxy_record proxy;
      proxy.enabled = true;
      proxy.host = "127.0.0.1";
      proxy.port = port_text(port);
      proxy.user = user;
      proxy.password = password;
      return proxy;
    });
  }

  // The code of the network_exception that the exchange fails with, or -1.
  template <class Exchange>
  static int failure_code(Exchange exchange) {
    // failure_of is declared further down, which is fine because member function bodies are
    // compiled once the class is complete.
    return failure_of(exchange).code;
  }

  struct failure {
    int code = -1;  // -1: the exchange did not fail
    EX_NET_CAUSE cause = NET_CAUSE_UNKNOWN;
  };
  template <class Exchange>
  static failure failure_of(Exchange exchange) {
    // Only network_exception is turned into a result. Any other exception leaves the test body,
    // and gtest reports it as a failure of its own.
    try {
      exchange();
    } catch (const network_exception& e) {
      return {static_cast<int>(e.code()), e.cause()};
    }
    return {};
  }

  // Members are destroyed in reverse order, so the client context and the service go before the
  // PKI whose files they were given.
  TestPki pki;
  std::unique_ptr<Service> service;
  std::unique_ptr<boost::asio::ssl::context> tls;
};

TEST_F(SecureAndProxied, SignInOverTlsVerifiesTheService) {
  reply_holder reply;
  TeCore::post_request_ssl(*tls, sign_in(*service), reply);
  EXPECT_EQ(reply.body, "signed in");
  ASSERT_EQ(service->request_count(), 1u);
  const auto request = service->requests().front();
  EXPECT_EQ(request.listener, Listener::tls);
  EXPECT_EQ(request.request_line, "POST /zrp/msg/ HTTP/1.1");
  EXPECT_EQ(request.header("Host"), "localhost");
  EXPECT_EQ(request.body, kFrame);
}

TEST_F(SecureAndProxied, TlsPeerThatDropsTheConnectionEndsTheReply) {
  Reply dropped = Reply::octets("0123456789");
  // With this framing only the end of the connection marks the end of the body. The client has no
  // length to compare with, so the 5 of 10 bytes that arrived count as the whole reply.
  dropped.framing = kilvo::dev::Framing::to_close;
  dropped.delivery = kilvo::dev::Delivery::close_mid_reply;
  service->set_default_reply(dropped);
  reply_holder reply;
  TeCore::post_request_ssl(*tls, sign_in(*service), reply);
  EXPECT_EQ(reply.body, "01234");
}

TEST_F(SecureAndProxied, TlsReplyCutShortIsANetworkFailure) {
  // Both framings announce where the body ends, so here the client can tell that bytes are missing
  // and must report a failure.
  for (const auto framing : {kilvo::dev::Framing::content_length, kilvo::dev::Framing::chunked}) {
    Reply cut = Reply::octets(std::string(100, 'x'));
    cut.framing = framing;
    // Splits the 100 bytes into chunks of 40, 40 and 20, so a chunked reply has several chunks to
    // be cut among.
    cut.chunk_size = 40;
    cut.delivery = kilvo::dev::Delivery::close_mid_reply;  // no close_notify either
    service->set_default_reply(cut);
    reply_holder reply;
    EXPECT_EQ(failure_code([&] { TeCore::post_request_ssl(*tls, sign_in(*service), reply); }),
              NET_ERROR_OTHER)
        << static_cast<int>(framing);
    // The part that did arrive must not be left in the reply, where a caller could take it for an
    // answer.
    EXPECT_TRUE(reply.body.empty());
  }
}

// Each refusal fails the handshake as "other" and says why, on the failure
// and in the record the GUI reads; the next good exchange clears the record.
TEST_F(SecureAndProxied, CertificatesThatDoNotVerifyFailTheHandshakeWithTheirCause) {
  const struct {
    const TlsIdentity& identity;
    EX_NET_CAUSE cause;
  } cases[] = {
      {pki.untrusted(), NET_CAUSE_CERT_UNTRUSTED},
      {pki.other_ca(), NET_CAUSE_CERT_UNTRUSTED},
      {pki.wrong_host(), NET_CAUSE_CERT_WRONG_HOST},
      {pki.expired(), NET_CAUSE_CERT_EXPIRED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identity.certificate_chain_file);
    // Each case gets its own simulator with the certificate under test, while the fixture's
    // service stays up for the good exchange that follows.
    const auto other = start_service(c.identity);
    reply_holder reply;
    const failure seen = failure_of([&] { TeCore::post_request_ssl(*tls, sign_in(*other), reply); });
    EXPECT_EQ(seen.code, NET_ERROR_OTHER);
    EXPECT_EQ(seen.cause, c.cause);
    EXPECT_EQ(TeCore::last_failure_cause(), c.cause);
    // The handshake fails before the request is written, so the sign-in frame never reaches this
    // peer.
    EXPECT_EQ(other->request_count(), 0u);
    // Resets the recorded cause between cases. The first two expect the same cause, so without
    // this a value left by the first could satisfy the second.
    TeCore::post_request_ssl(*tls, sign_in(*service), reply);
    EXPECT_EQ(TeCore::last_failure_cause(), NET_CAUSE_UNKNOWN);
  }
}

TEST_F(SecureAndProxied, ProxiedHeadIsExactEvenWithoutCredentials) {
  // The simulator itself stands in for the proxy, so it records the head
  // exactly as the client wrote it.
  use_proxy(service->zrp_port(), "", "");
  const std::string port = port_text(service->query_port());
  reply_holder reply;
  TeCore::post_request(request_endpoint("localhost", port, "/loadThreads.php?ssid=1"), reply);
  ASSERT_EQ(service->request_count(), 1u);
  const auto request = service->requests().front();
  // The request arrived on the port configured as the proxy, not on the query port that its URL
  // names.
  EXPECT_EQ(request.listener, Listener::zrp);
  EXPECT_EQ(request.head, "POST http://localhost:" + port +
                              "/loadThreads.php?ssid=1 HTTP/1.1\r\n"
                              "User-Agent: Zrp Client\r\n"
                              "Host: localhost\r\n"
                              "Content-Length: 0\r\n"
                              "Content-Type: application/octet-stream\r\n"
                              "Accept: */*\r\n"
                              "Accept-Encoding: gzip,deflate\r\n"
                              "Enc: UTF-16LE\r\n"
                              "Proxy-Authorization: Basic Og==\r\n"
                              "Connection: close\r\n"
                              "\r\n");
}

// Adds a real tinyproxy that demands credentials between the client and the simulator. As a member
// of the derived class it is destroyed before the service it forwards to.
class ThroughTinyProxy : public SecureAndProxied {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, so the null service and proxy are not used.
    if (TinyProxy::program().empty()) GTEST_SKIP() << "tinyproxy is not installed";
    SecureAndProxied::SetUp();
    proxy = std::make_unique<TinyProxy>(TinyProxyOptions{"kilvo", "s3cret", {}});
  }
  std::unique_ptr<TinyProxy> proxy;
};

TEST_F(ThroughTinyProxy, PlainRequestWithBasicCredentials) {
  use_proxy(proxy->port(), "kilvo", "s3cret");
  service->set_path_reply("/page.php", Reply::octets("page through proxy"));
  reply_holder reply;
  TeCore::post_request(query(), reply);
  EXPECT_EQ(reply.body, "page through proxy");
  ASSERT_EQ(service->request_count(), 1u);
  // The query listener saw the request, so the proxy resolved the absolute URL and forwarded it
  // there.
  EXPECT_EQ(service->requests().front().listener, Listener::query);
}

TEST_F(ThroughTinyProxy, TlsRequestThroughATunnel) {
  use_proxy(proxy->port(), "kilvo", "s3cret");
  reply_holder reply;
  TeCore::post_request_ssl(*tls, sign_in(*service), reply);
  EXPECT_EQ(reply.body, "signed in");
  ASSERT_EQ(service->request_count(), 1u);
  const auto request = service->requests().front();
  EXPECT_EQ(request.listener, Listener::tls);
  // The target is a bare path, not an absolute URL: inside the tunnel the client talks to the
  // service as if directly connected.
  EXPECT_EQ(request.request_line, "POST /zrp/msg/ HTTP/1.1");
  // The proxy's credentials went to the proxy only.
  EXPECT_FALSE(request.header("Proxy-Authorization"));
}

// A proxy that refuses the credentials (to the proxied request and to the
// CONNECT) and a proxy that is not there each say so; the code stays that of
// the connection (refused) or "other".
TEST_F(ThroughTinyProxy, ProxyFailuresCarryTheirCause) {
  const std::uint16_t closed = kilvo::dev::Service::unused_port();
  // Each row is one exchange; the tls flag chooses between a CONNECT tunnel and a plain proxied
  // request.
  const struct {
    const char* name;
    std::uint16_t port;
    const char* user;
    const char* password;
    bool tls;
    int code;
    EX_NET_CAUSE cause;
  } cases[] = {
      {"no credentials", proxy->port(), "", "", false, NET_ERROR_OTHER, NET_CAUSE_PROXY_REFUSED},
      {"wrong password", proxy->port(), "kilvo", "wrong", false, NET_ERROR_OTHER, NET_CAUSE_PROXY_REFUSED},
      {"wrong password, tunnel", proxy->port(), "kilvo", "wrong", true, NET_ERROR_OTHER,
       NET_CAUSE_PROXY_REFUSED},
      {"proxy down", closed, "kilvo", "s3cret", false, NET_CONNECTION_REFUSED, NET_CAUSE_PROXY_UNREACHABLE},
      {"proxy down, tunnel", closed, "kilvo", "s3cret", true, NET_CONNECTION_REFUSED,
       NET_CAUSE_PROXY_UNREACHABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_proxy(c.port, c.user, c.password);
    reply_holder reply;
    const failure seen = failure_of([&] {
      if (c.tls) {
        TeCore::post_request_ssl(*tls, sign_in(*service), reply);
      } else {
        TeCore::post_request(query(), reply);
      }
    });
    EXPECT_EQ(seen.code, c.code);
    EXPECT_EQ(seen.cause, c.cause);
    EXPECT_EQ(TeCore::last_failure_cause(), c.cause);
  }
  // None of the five exchanges got past the proxy, including those where the proxy itself was
  // running.
  EXPECT_EQ(service->request_count(), 0u);
}

// The service itself refusing a connection is no proxy failure.
TEST_F(SecureAndProxied, AServiceThatIsDownHasNoCause) {
  // SetUp cleared the proxy source, so this is a direct connection. It yields the same code as a
  // proxy that is down, and only the cause tells the two apart.
  const std::string port = std::to_string(kilvo::dev::Service::unused_port());
  reply_holder reply;
  const failure seen =
      failure_of([&] { TeCore::post_request(request_endpoint("localhost", port, "/"), reply); });
  EXPECT_EQ(seen.code, NET_CONNECTION_REFUSED);
  EXPECT_EQ(seen.cause, NET_CAUSE_UNKNOWN);
}

}  // namespace
