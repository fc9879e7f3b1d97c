#pragma once

// A verifying TLS client for the simulator's tests, over a fresh connection or
// over a socket that already went through a proxy tunnel.

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <string>
#include <string_view>

namespace kilvo::dev::test {

struct TlsResult {
  bool handshake_ok = false;
  std::string error;  // why the handshake or the exchange failed
  std::string bytes;  // everything received after the handshake
};

// Verifies the server against `ca_file` alone and checks `host` (a name or an
// address) against the certificate; then sends `request` and reads until the end.
TlsResult tls_exchange(boost::asio::ip::tcp::socket socket, const std::string& ca_file,
                       const std::string& host, std::string_view request);
TlsResult tls_exchange(std::uint16_t port, const std::string& ca_file, const std::string& host,
                       std::string_view request);

// Opens a connection to 127.0.0.1:port.
boost::asio::ip::tcp::socket connect_loopback(boost::asio::io_context& io, std::uint16_t port);

}  // namespace kilvo::dev::test
