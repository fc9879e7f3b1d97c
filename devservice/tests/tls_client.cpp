/*
 * Opens a TLS session on a connected socket, sends one request and collects the reply until the
 * stream ends. Handshake, write and read failures are returned in the result, whereas a failed
 * connect or an unreadable CA file throws. The socket is taken over and closed on return.
 */
#include "tls_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

namespace kilvo::dev::test {

namespace asio = boost::asio;
using asio::ip::tcp;

tcp::socket connect_loopback(asio::io_context& io, std::uint16_t port) {
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
  return socket;
}

TlsResult tls_exchange(tcp::socket socket, const std::string& ca_file, const std::string& host,
                       std::string_view request) {
  asio::ssl::context context(asio::ssl::context::tls_client);
  // The system's default CA paths are not loaded, so a publicly trusted certificate would fail
  // too.
  context.load_verify_file(ca_file);
  context.set_verify_mode(asio::ssl::verify_peer);
  context.set_verify_callback(asio::ssl::host_name_verification(host));
  asio::ssl::stream<tcp::socket> stream(std::move(socket), context);
  // Sends the name to the server in the handshake; the check against the certificate is the
  // callback's work.
  SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
  TlsResult result;
  boost::system::error_code error;
  stream.handshake(asio::ssl::stream_base::client, error);
  if (error) {
    result.error = error.message();
    return result;
  }
  result.handshake_ok = true;
  asio::write(stream, asio::buffer(request), error);
  if (error) {
    result.error = error.message();
    return result;
  }
  // The reply ends at close_notify (eof) or, from a peer that skips it, a truncated stream.
  asio::read(stream, asio::dynamic_buffer(result.bytes), error);
  if (error && error != asio::error::eof && error != asio::ssl::error::stream_truncated) {
    result.error = error.message();
  }
  return result;
}

TlsResult tls_exchange(std::uint16_t port, const std::string& ca_file, const std::string& host,
                       std::string_view request) {
  // Must outlive the socket, which it does by staying here until the exchange returns.
  asio::io_context io;
  return tls_exchange(connect_loopback(io, port), ca_file, host, request);
}

}  // namespace kilvo::dev::test
