/*
 * Sends requests through a local TinyProxy to a Service behind it and checks what comes back and
 * what the service recorded. The fixture starts both, with the proxy demanding credentials and
 * allowing tunnels to the TLS port only. Helpers build the raw CONNECT and absolute-URL requests,
 * with or without an authorization line. Refusals are judged from both sides: the proxy's status
 * code and a request count of zero at the service.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "devservice/service.h"
#include "devservice/testing/test_pki.h"
#include "devservice/testing/tiny_proxy.h"
#include "raw_http.h"
#include "tls_client.h"

namespace kilvo::dev {
namespace {

namespace asio = boost::asio;
using testing::TestPki;
using testing::TinyProxy;

const char* const user = "kilvo";
const char* const password = "pr0xy-Pass";

// Returns a whole header line with its line end, ready to insert. Base64 turns each started group
// of 3 bytes into 4 characters, and EVP_EncodeBlock adds a zero byte: 16 bytes need 24 + 1. The
// returned size leaves out that zero, so resize() drops it.
std::string basic(const std::string& credentials) {
  std::string out(4 * ((credentials.size() + 2) / 3) + 1, '\0');
  const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                   reinterpret_cast<const unsigned char*>(credentials.data()),
                                   static_cast<int>(credentials.size()));
  out.resize(static_cast<std::size_t>(size));
  return "Proxy-Authorization: Basic " + out + "\r\n";
}

// `authorization` is either empty or a complete line ending in CRLF; in both cases the last CRLF
// makes the empty line that ends the head.
std::string connect_request(std::uint16_t port, const std::string& authorization) {
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  return "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n" + authorization + "\r\n";
}

// A proxy takes the whole URL in the request line and finds the destination there.
std::string absolute_get(std::uint16_t port, const std::string& path, const std::string& authorization) {
  return "GET http://127.0.0.1:" + std::to_string(port) + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
         "User-Agent: Zrp Client\r\n" + authorization + "Connection: close\r\n\r\n";
}

class DevServiceProxy : public ::testing::Test {
 protected:
  // The last list holds the ports open to CONNECT. The service must already be running here,
  // because its port is known only then.
  DevServiceProxy() : service_(options()), proxy_({user, password, {service_.tls_port()}}) {}

  ServiceOptions options() {
    ServiceOptions options;
    options.tls = pki_.server();
    return options;
  }

  // Sends CONNECT on `socket` and returns the proxy's reply head.
  static std::string open_tunnel(asio::ip::tcp::socket& socket, const std::string& request) {
    // read_until may take in bytes beyond the head, but in TLS the client speaks first, so nothing
    // of the tunnel's traffic is lost. With an error code instead of an exception, a connection
    // closed early returns whatever arrived.
    asio::write(socket, asio::buffer(request));
    std::string head;
    boost::system::error_code error;
    asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n", error);
    return head;
  }

  // The order matters: options() reads pki_ while service_ is being built, and proxy_ needs the
  // port of service_. Destruction runs the other way, so the proxy goes first.
  TestPki pki_;
  Service service_;
  TinyProxy proxy_;
};

TEST_F(DevServiceProxy, ConnectTunnelCarriesAVerifiedTlsExchange) {
  service_.set_command_reply(7, Reply::octets("through the tunnel"));
  asio::io_context io;
  auto socket = test::connect_loopback(io, proxy_.port());
  const std::string head =
      open_tunnel(socket, connect_request(service_.tls_port(), basic(std::string(user) + ":" + password)));
  // "HTTP/1.1 " is nine characters long, so the three digits of the status begin at 9.
  ASSERT_EQ(head.substr(0, head.find("\r\n")).substr(9, 3), "200") << head;

  // The handshake runs with the service itself through the tunnel, so the certificate is checked
  // against the test CA and "localhost", not against the proxy. The body is command 7, low byte
  // first; the explicit length 2 keeps its zero byte.
  const auto result = test::tls_exchange(std::move(socket), pki_.ca_file(), "localhost",
                                         test::post_request("/zrp/msg/", std::string("\x07\x00", 2)));
  ASSERT_TRUE(result.handshake_ok) << result.error;
  EXPECT_EQ(test::split_reply(result.bytes).body, "through the tunnel");
  ASSERT_EQ(service_.request_count(), 1u);
  EXPECT_EQ(service_.requests()[0].listener, Listener::tls);
}

TEST_F(DevServiceProxy, AbsoluteGetIsForwardedWithoutTheProxyCredentials) {
  service_.set_path_reply("/loadThreads.php", Reply::octets("{}"));
  const auto result =
      test::raw_exchange(proxy_.port(), absolute_get(service_.query_port(), "/loadThreads.php?ssid=s1",
                                                     basic(std::string(user) + ":" + password)));
  const auto reply = test::split_reply(result.bytes);
  EXPECT_EQ(reply.status_line.substr(9, 3), "200") << result.bytes;
  EXPECT_EQ(reply.body, "{}");
  ASSERT_EQ(service_.request_count(), 1u);
  const RecordedRequest forwarded = service_.requests()[0];
  EXPECT_EQ(forwarded.listener, Listener::query);
  EXPECT_EQ(forwarded.method, "GET");
  EXPECT_EQ(forwarded.path, "/loadThreads.php");
  EXPECT_NE(forwarded.target.find("ssid=s1"), std::string::npos);
  // The credentials are meant for the proxy alone and must be gone from the forwarded request.
  EXPECT_EQ(forwarded.header("Proxy-Authorization"), std::nullopt);
}

// tinyproxy answers 407 when credentials are missing but 401 (with "WWW-Authenticate")
// when they are wrong, for CONNECT and plain requests alike; clients must take both.
TEST_F(DevServiceProxy, MissingOrWrongCredentialsAreRefusedAndReachNothing) {
  const std::string wrong = basic(std::string(user) + ":wrong");
  const struct {
    std::string request;
    const char* status;
  } cases[] = {
      {absolute_get(service_.query_port(), "/loadThreads.php", ""), "407"},
      {absolute_get(service_.query_port(), "/loadThreads.php", wrong), "401"},
      {connect_request(service_.tls_port(), ""), "407"},
      {connect_request(service_.tls_port(), wrong), "401"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.request);
    const auto result = test::raw_exchange(proxy_.port(), each.request);
    EXPECT_EQ(test::split_reply(result.bytes).status_line.substr(9, 3), each.status) << result.bytes;
  }
  // The count covers all four attempts: none may have been passed on before the refusal.
  EXPECT_EQ(service_.request_count(), 0u);
}

// The credentials are right here, so the port alone causes the refusal: only the TLS port is on
// the allowed list.
TEST_F(DevServiceProxy, ConnectToAPortNotAllowedIsRefused) {
  const auto result = test::raw_exchange(
      proxy_.port(), connect_request(service_.zrp_port(), basic(std::string(user) + ":" + password)));
  const std::string status = test::split_reply(result.bytes).status_line;
  // Twelve characters are needed to hold the status digits; substr() would throw on a line shorter
  // than nine.
  ASSERT_GE(status.size(), 12u) << result.bytes;
  EXPECT_NE(status.substr(9, 3), "200");
  EXPECT_EQ(service_.request_count(), 0u);
}

// The port is copied first, and the check before stop() proves that the later refusal comes from
// stopping.
TEST(DevServiceProxyFixture, StopEndsTheProxy) {
  TinyProxy proxy({});
  const auto port = proxy.port();
  EXPECT_TRUE(test::accepts(port));
  proxy.stop();
  EXPECT_FALSE(test::accepts(port));
}

}  // namespace
}  // namespace kilvo::dev
