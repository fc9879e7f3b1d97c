#include "exchange.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>

#include "keep_alive.h"
#include "name_lookup.h"
#include "net_errors.h"
#include "request_head.h"

namespace TeCore::Transport {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

bool is_ip_literal(const std::string& host) {
  error_code error;
  asio::ip::make_address(host, error);
  return !error;
}

// The status code of the proxy's reply to CONNECT, or 0 when its first line
// is no HTTP/1.x status line.
int tunnel_status(const std::string& head) {
  if (head.size() <= 12 || !head.starts_with("HTTP/1.") || head[8] != ' ') return 0;
  int status = 0;
  for (std::size_t i = 9; i < 12; ++i) {
    if (head[i] < '0' || head[i] > '9') return 0;
    status = status * 10 + (head[i] - '0');
  }
  return status;
}

// Why the certificate chain did not verify, from the verifier's error.
EX_NET_CAUSE certificate_refusal(int verify_error) {
  switch (verify_error) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return NET_CAUSE_CERT_EXPIRED;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return NET_CAUSE_CERT_WRONG_HOST;
    default:
      return NET_CAUSE_CERT_UNTRUSTED;
  }
}

void check(const error_code& error) {
  if (error) throw_network_error(error);
}

}  // namespace

exchange::exchange(const service_settings& settings)
    : m_settings(settings),
      m_deadline(timed_io::clock::now() + settings.exchange_timeout),
      m_socket(m_io.context()) {}

exchange::~exchange() { close(); }

void exchange::close() {
  error_code ignored;
  m_socket.close(ignored);
}

void exchange::connect(const std::string& host, const std::string& port) {
  const auto deadline = std::min(m_deadline, timed_io::clock::now() + m_settings.connect_timeout);
  const std::vector<tcp::endpoint> addresses = resolve_within(host, port, deadline);
  error_code error;
  error_code last = asio::error::host_not_found;
  for (const tcp::endpoint& address : addresses) {
    close();
    m_io.run(
        [&](timed_io::completion done) {
          m_socket.async_connect(address, [done](const error_code& e) { done(e, 0); });
        },
        [&] { close(); }, deadline, error);
    if (!error) {
      enable_keep_alive(m_socket);
      return;
    }
    last = error;
  }
  close();
  throw_network_error(last);
}

void exchange::open_tunnel(const std::string& host, const std::string& port, const std::string& credentials) {
  write_to(m_socket, connect_head(host, port, credentials), {});
  read_tunnel_reply();
}

void exchange::read_tunnel_reply() {
  // The server speaks first only after our TLS hello, so everything the
  // proxy sends before that is its reply head.
  std::string head;
  std::array<char, 1024> buffer;
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > reply_reader::kMaxHeadBytes) throw network_exception(NET_ERROR_OTHER);
    error_code error;
    const std::size_t got =
        m_io.run([&](timed_io::completion done) { m_socket.async_read_some(asio::buffer(buffer), done); },
                 [&] { close(); }, m_deadline, error);
    check(error);
    head.append(buffer.data(), got);
  }
  // "HTTP/1.x 2xx": anything else means no tunnel; 407 says why.
  const int status = tunnel_status(head);
  if (proxy_refused(status)) throw network_exception(NET_ERROR_OTHER, NET_CAUSE_PROXY_REFUSED);
  if (status / 100 != 2 || !head.ends_with("\r\n\r\n")) throw network_exception(NET_ERROR_OTHER);
}

void exchange::start_tls(boost::asio::ssl::context& tls, const std::string& host) {
  m_tls.emplace(m_socket, tls);
  m_tls->set_verify_mode(asio::ssl::verify_peer);
  m_tls->set_verify_callback([this, names = asio::ssl::host_name_verification(host)](
                                 bool preverified, asio::ssl::verify_context& context) mutable {
    // The first refusal stops the handshake; it is the one the user hears of.
    if (!preverified) {
      m_certificate_refusal = certificate_refusal(X509_STORE_CTX_get_error(context.native_handle()));
      return false;
    }
    if (names(preverified, context)) return true;
    m_certificate_refusal = NET_CAUSE_CERT_WRONG_HOST;
    return false;
  });
  // Server name indication carries names only, never addresses.
  if (!is_ip_literal(host) && SSL_set_tlsext_host_name(m_tls->native_handle(), host.c_str()) != 1) {
    throw network_exception(NET_ERROR_OTHER);
  }
  error_code error;
  m_io.run(
      [&](timed_io::completion done) {
        m_tls->async_handshake(asio::ssl::stream_base::client, [done](const error_code& e) { done(e, 0); });
      },
      [&] { close(); }, m_deadline, error);
  if (error && m_certificate_refusal != NET_CAUSE_UNKNOWN) {
    throw network_exception(net_code_of(error), m_certificate_refusal);
  }
  check(error);
}

void exchange::send(std::string_view head, std::string_view body) {
  if (m_tls) return write_to(*m_tls, head, body);
  write_to(m_socket, head, body);
}

void exchange::receive(reply_reader& reader) {
  if (m_tls) return read_from(*m_tls, reader);
  read_from(m_socket, reader);
}

template <class Stream>
void exchange::write_to(Stream& stream, std::string_view head, std::string_view body) {
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  error_code error;
  m_io.run([&](timed_io::completion done) { asio::async_write(stream, buffers, done); }, [&] { close(); },
           m_deadline, error);
  check(error);
}

template <class Stream>
void exchange::read_from(Stream& stream, reply_reader& reader) {
  std::array<char, 16384> buffer;
  while (!reader.complete()) {
    error_code error;
    const std::size_t got =
        m_io.run([&](timed_io::completion done) { stream.async_read_some(asio::buffer(buffer), done); },
                 [&] { close(); }, m_deadline, error);
    reader.feed(std::string_view(buffer.data(), got));
    if (!error) continue;
    // The end of the connection ends a body read to the close, and cuts any
    // other reply short (the reader decides which). A TLS peer that closes
    // without the TLS close message is treated alike: the request asked for
    // "Connection: close", and many servers just drop the connection.
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated) return reader.peer_closed();
    throw_network_error(error);
  }
}

}  // namespace TeCore::Transport
