// The lowest TLS version the client speaks is fixed in the client, not left
// to the TLS library's defaults or the system's configuration.

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <thread>

#include "devservice/testing/test_pki.h"
#include "tecore/transport/http_client.h"
#include "tecore/transport/network_exception.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using asio::ip::tcp;

// A loopback TLS server that speaks only TLS 1.1 (at security level 0, where
// the TLS library still allows it) and notes whether a handshake completed.
class OldTlsServer {
 public:
  explicit OldTlsServer(const kilvo::dev::TlsIdentity& identity)
      : tls_(asio::ssl::context::tls_server),
        acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    SSL_CTX* native = tls_.native_handle();
    SSL_CTX_set_security_level(native, 0);
    SSL_CTX_set_cipher_list(native, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(native, TLS1_1_VERSION);
    SSL_CTX_set_max_proto_version(native, TLS1_1_VERSION);
    tls_.use_certificate_chain_file(identity.certificate_chain_file);
    tls_.use_private_key_file(identity.private_key_file, asio::ssl::context::pem);
    thread_ = std::thread([this] { serve_one(); });
  }
  ~OldTlsServer() { thread_.join(); }

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  bool handshake_completed() const { return completed_; }

 private:
  void serve_one() {
    asio::ssl::stream<tcp::socket> stream(io_, tls_);
    boost::system::error_code error;
    acceptor_.accept(stream.next_layer(), error);
    if (error) return;
    stream.handshake(asio::ssl::stream_base::server, error);
    completed_ = !error;
    stream.next_layer().close(error);
  }

  asio::io_context io_;
  asio::ssl::context tls_;
  tcp::acceptor acceptor_;
  std::atomic<bool> completed_{false};
  std::thread thread_;
};

TEST(TlsVersionTest, AServiceThatSpeaksOnlyTls11IsRefused) {
  kilvo::dev::testing::TestPki pki;
  TeCore::service_settings settings;
  settings.host = "localhost";
  settings.ca_file = pki.ca_file();
  settings.connect_timeout = 5s;
  settings.exchange_timeout = 5s;
  TeCore::set_service_settings(settings);
  TeCore::set_proxy_source({});
  const auto tls = TeCore::make_tls_client_context();
  ASSERT_TRUE(tls);
  // As a system's configuration might: only the minimum version is left to refuse.
  SSL_CTX_set_security_level(tls->native_handle(), 0);
  SSL_CTX_set_cipher_list(tls->native_handle(), "DEFAULT:@SECLEVEL=0");

  OldTlsServer server(pki.server());
  TeCore::reply_holder reply;
  EXPECT_THROW(
      TeCore::post_request_ssl(
          *tls, TeCore::request_endpoint("127.0.0.1", std::to_string(server.port()), "/zrp/msg/", "frame"),
          reply),
      network_exception);
  EXPECT_FALSE(server.handshake_completed());
  EXPECT_EQ(SSL_CTX_get_min_proto_version(tls->native_handle()), TLS1_2_VERSION);
}

}  // namespace
