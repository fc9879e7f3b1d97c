#pragma once
// The steps of one request on one fresh connection: connect, optionally
// tunnel and start TLS, send, receive. Every step runs under the limits of
// the service settings; every failure is a network_exception.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "reply_reader.h"
#include "tecore/transport/network_exception.h"
#include "tecore/transport/service_settings.h"
#include "timed_io.h"

namespace TeCore::Transport {

class exchange {
 public:
  explicit exchange(const service_settings& settings);
  ~exchange();
  exchange(const exchange&) = delete;
  exchange& operator=(const exchange&) = delete;

  // Resolves host and port and connects to the first address that accepts,
  // in the resolver's order; fails with the last connection error. The
  // connect limit covers the name lookup too, abandoning one that hangs.
  void connect(const std::string& host, const std::string& port);

  // Asks the connected proxy for a tunnel to host:port; a refusal of the
  // credentials fails with NET_CAUSE_PROXY_REFUSED.
  void open_tunnel(const std::string& host, const std::string& port, const std::string& credentials);

  // Runs the TLS handshake over the connection, verifying the certificate
  // chain and that the certificate names `host`; sends `host` as SNI. A
  // certificate that does not verify fails with the cause of its refusal.
  void start_tls(boost::asio::ssl::context& tls, const std::string& host);

  // Writes the head and the body; over TLS once it has started.
  void send(std::string_view head, std::string_view body);

  // Reads one reply up to its end.
  void receive(reply_reader& reader);

 private:
  template <class Stream>
  void write_to(Stream& stream, std::string_view head, std::string_view body);
  template <class Stream>
  void read_from(Stream& stream, reply_reader& reader);
  void read_tunnel_reply();
  void close();

  service_settings m_settings;
  timed_io m_io;
  timed_io::clock::time_point m_deadline;
  boost::asio::ip::tcp::socket m_socket;
  std::optional<boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>> m_tls;
  EX_NET_CAUSE m_certificate_refusal = NET_CAUSE_UNKNOWN;  // set by the verifier during the handshake
};

}  // namespace TeCore::Transport
