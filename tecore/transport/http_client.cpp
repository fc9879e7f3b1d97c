#include "tecore/transport/http_client.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/system/system_error.hpp>
#include <fstream>
#include <sstream>

#include "exchange.h"
#include "net_errors.h"
#include "request_head.h"
#include "tecore/transport/inflate.h"
#include "tecore/transport/last_failure.h"
#include "tecore/transport/service_settings.h"
#include "tecore/transport/transport_hooks.h"
#include "tecore/util/log.h"

namespace TeCore {
namespace {

using Transport::exchange;
using Transport::proxy_refused;
using Transport::reply_reader;

std::string_view body_of(const request_endpoint& endpoint) {
  return endpoint.body ? std::string_view(*endpoint.body) : std::string_view();
}

// Moves the reply body into the holder, decompressed when it was sent so.
void deliver(reply_reader& reader, reply_holder& reply) {
  if (!reader.compressed()) {
    reply.body = std::move(reader.body());
    return;
  }
  std::istringstream in(std::move(reader.body()));
  std::ostringstream out;
  if (inflate_gzip(in, out) != kInflateOk) throw network_exception(NET_BAD_ENCODING);
  reply.body = std::move(out).str();
}

network_exception as_network_failure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const network_exception& known) {
    return known;
  } catch (const boost::system::system_error& error) {
    return network_exception(Transport::net_code_of(error.code()));
  } catch (...) {
    return network_exception(NET_ERROR_OTHER);
  }
}

// Every failure inside an exchange leaves it as a network_exception, and
// every outcome is noted for the texts the user sees.
template <class Body>
void guarded(Body body) {
  try {
    body();
  } catch (...) {
    const network_exception failure = as_network_failure(std::current_exception());
    note_request_outcome(failure.cause());
    throw failure;
  }
  note_request_outcome(NET_CAUSE_UNKNOWN);
}

// A proxy that cannot be reached fails with the connection's own code; the
// cause says it was the proxy, not the service.
void connect_to_proxy(exchange& connection, const proxy_record& proxy) {
  try {
    connection.connect(proxy.host, proxy.port);
  } catch (const network_exception& failure) {
    throw network_exception(static_cast<EX_NET_CODE>(failure.code()), NET_CAUSE_PROXY_UNREACHABLE);
  }
}

}  // namespace

static void post_plain(const request_endpoint& endpoint, reply_holder& reply,
                       const service_settings& settings) {
  guarded([&] {
    const proxy_record proxy = current_proxy();
    exchange connection(settings);
    std::string target = endpoint.path;
    std::optional<std::string> credentials;
    if (proxy.enabled) {
      connect_to_proxy(connection, proxy);
      target = "http://" + Transport::host_port(endpoint.host, endpoint.port) + endpoint.path;
      credentials = Transport::proxy_credentials(proxy);
    } else {
      connection.connect(endpoint.host, endpoint.port);
    }
    notify_online();
    connection.send(Transport::request_head(target, endpoint, credentials), body_of(endpoint));
    reply_reader reader;
    connection.receive(reader);
    if (proxy.enabled && proxy_refused(reader.status())) {
      throw network_exception(NET_ERROR_OTHER, NET_CAUSE_PROXY_REFUSED);
    }
    deliver(reader, reply);
  });
}

void post_request(const request_endpoint& endpoint, reply_holder& reply) {
  post_plain(endpoint, reply, current_service_settings());
}

void post_query_request(const request_endpoint& endpoint, reply_holder& reply) {
  service_settings settings = current_service_settings();
  settings.exchange_timeout = std::min(settings.exchange_timeout, settings.query_timeout);
  post_plain(endpoint, reply, settings);
}

void post_request_ssl(boost::asio::ssl::context& tls, const request_endpoint& endpoint, reply_holder& reply) {
  guarded([&] {
    const proxy_record proxy = current_proxy();
    exchange connection(current_service_settings());
    if (proxy.enabled) {
      // TLS runs end to end with the service inside the tunnel, so the
      // proxy credentials go only to the proxy, with the CONNECT.
      connect_to_proxy(connection, proxy);
      connection.open_tunnel(endpoint.host, endpoint.port, Transport::proxy_credentials(proxy));
    } else {
      connection.connect(endpoint.host, endpoint.port);
    }
    connection.start_tls(tls, endpoint.host);
    connection.send(Transport::request_head(endpoint.path, endpoint, std::nullopt), body_of(endpoint));
    reply_reader reader;
    connection.receive(reader);
    deliver(reader, reply);
  });
}

std::unique_ptr<boost::asio::ssl::context> make_tls_client_context(EX_NET_CAUSE* cause) {
  try {
    auto tls = std::make_unique<boost::asio::ssl::context>(boost::asio::ssl::context::tls_client);
    // Set here rather than left to the TLS library's defaults or the system's
    // configuration, which may still allow the broken older versions.
    if (SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION) != 1) return nullptr;
    tls->set_verify_mode(boost::asio::ssl::verify_peer);
    const std::string ca_file = current_service_settings().ca_file;
    if (ca_file.empty()) {
      tls->set_default_verify_paths();
      return tls;
    }
    // A configured file that is not there trusts nothing, so no sign-in can
    // succeed: say so rather than fail as an unknown network error.
    if (!std::ifstream(ca_file)) {
      Util::log_line("tls: the trusted roots file " + ca_file + " cannot be read");
      if (cause) *cause = NET_CAUSE_CA_FILE_UNREADABLE;
      return nullptr;
    }
    boost::system::error_code error;
    tls->load_verify_file(ca_file, error);
    if (error) {
      Util::log_line("tls: the trusted roots file " + ca_file + " holds no certificate");
      if (cause) *cause = NET_CAUSE_CA_FILE_EMPTY;
      return nullptr;
    }
    return tls;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace TeCore
