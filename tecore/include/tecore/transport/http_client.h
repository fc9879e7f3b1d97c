#pragma once
// One synchronous HTTP/1.1 POST on a fresh connection, closed after the
// reply: directly or through the configured HTTP proxy, over TCP or TLS.
// Both calls block the calling thread, no longer than the connect and
// exchange limits of the service settings, and throw network_exception on
// any failure (a time limit that expires is NET_ERROR_OTHER). The failures a
// user can act on carry a cause besides the code: a certificate that does not
// verify, a proxy that cannot be reached, a proxy that refuses the
// credentials (see last_failure.h for how the GUI learns of it). The status
// code of the reply is not examined otherwise: a 500 reply delivers its body
// like 200.

#include <boost/asio/ssl/context.hpp>
#include <memory>

#include "tecore/transport/network_exception.h"
#include "tecore/transport/reply_holder.h"
#include "tecore/transport/request_endpoint.h"

namespace TeCore {

// Plain TCP. Reports the network online (see transport_hooks.h) after the
// connection is made.
void post_request(const request_endpoint& endpoint, reply_holder& reply);

// A query page: plain TCP like post_request, but the whole exchange is held to
// the query-page limit of the service settings (query_timeout) when that is
// the shorter one.
void post_query_request(const request_endpoint& endpoint, reply_holder& reply);

// TLS with the caller's client context. The server's certificate chain is
// verified and its name must match endpoint.host (also sent as SNI); a failed
// verification fails the handshake (NET_ERROR_OTHER with the cause). Through the proxy the
// exchange runs inside a CONNECT tunnel to endpoint.host:endpoint.port.
void post_request_ssl(boost::asio::ssl::context& tls, const request_endpoint& endpoint, reply_holder& reply);

// A TLS client context that negotiates TLS 1.2 or later and verifies peers
// against the trusted roots of the service settings (a configured file, else
// the system's roots). Empty when it cannot be set up; when that is because
// the configured file cannot be read or holds no certificate, `cause` (when
// given) says which.
std::unique_ptr<boost::asio::ssl::context> make_tls_client_context(EX_NET_CAUSE* cause = nullptr);

}  // namespace TeCore
