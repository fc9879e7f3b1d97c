#include "exchange.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <string>

#include "request_head.h"
#include "wire_reply.h"

namespace kilvo::dev {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// Bounds against a client that sends a head or body without end.
constexpr std::size_t head_limit = 1 << 20;
constexpr std::size_t body_limit = 64 << 20;

tcp::socket& lowest(tcp::socket& socket) { return socket; }
tcp::socket& lowest(TlsStream& stream) { return stream.next_layer(); }

// `buffer` holds what the client sent beyond the previous request on a kept
// connection, and keeps what it sends beyond this one.
template <class Stream>
asio::awaitable<RecordedRequest> read_request(Stream& stream, const ExchangeContext& context,
                                              std::string& buffer) {
  const std::size_t head_size = co_await asio::async_read_until(
      stream, asio::dynamic_buffer(buffer, head_limit), "\r\n\r\n", asio::use_awaitable);
  RecordedRequest request;
  request.listener = context.listener;
  request.port = context.port;
  request.connection = context.connection;
  read_head(buffer.substr(0, head_size), request);
  buffer.erase(0, head_size);
  const std::size_t length = announced_length(request, body_limit);
  if (buffer.size() < length) {
    co_await asio::async_read(stream, asio::dynamic_buffer(buffer),
                              asio::transfer_exactly(length - buffer.size()), asio::use_awaitable);
  }
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  read_command(request);
  co_return request;
}

// Reads and drops whatever the client still sends until it closes.
template <class Stream>
asio::awaitable<void> wait_for_close(Stream& stream) {
  char sink[1024];
  for (;;) {
    const auto [error, size] = co_await stream.async_read_some(asio::buffer(sink), use_tuple);
    if (error) co_return;
  }
}

// Plain TCP: send FIN, then let the client close first, so that no reset can
// overtake the reply.
asio::awaitable<void> close_gracefully(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  co_await wait_for_close(socket);
  socket.close(ignored);
}

// TLS: close_notify; a client that closes the socket without its own close_notify
// ends the shutdown with an error, which is normal here.
asio::awaitable<void> close_gracefully(TlsStream& stream) {
  co_await stream.async_shutdown(use_tuple);
  boost::system::error_code ignored;
  stream.next_layer().close(ignored);
}

template <class Stream>
asio::awaitable<void> write_complete(Stream& stream, const WireReply& wire,
                                     std::chrono::milliseconds body_delay) {
  if (body_delay.count() == 0) {
    co_await asio::async_write(stream, asio::buffer(wire.head + wire.body), asio::use_awaitable);
    co_return;
  }
  co_await asio::async_write(stream, asio::buffer(wire.head), asio::use_awaitable);
  asio::steady_timer timer(co_await asio::this_coro::executor, body_delay);
  co_await timer.async_wait(asio::use_awaitable);
  co_await asio::async_write(stream, asio::buffer(wire.body), asio::use_awaitable);
}

template <class Stream>
asio::awaitable<void> write_trickle(Stream& stream, const WireReply& wire, const Reply& reply) {
  co_await asio::async_write(stream, asio::buffer(wire.head), asio::use_awaitable);
  const std::size_t chunk = std::max<std::size_t>(reply.trickle_bytes, 1);
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (std::size_t at = 0; at < wire.body.size(); at += chunk) {
    timer.expires_after(reply.trickle_interval);
    co_await timer.async_wait(asio::use_awaitable);
    co_await asio::async_write(stream, asio::buffer(wire.body.substr(at, chunk)), asio::use_awaitable);
  }
}

template <class Stream>
asio::awaitable<void> deliver(Stream& stream, const Reply& reply) {
  const WireReply wire = build_wire_reply(reply);
  switch (reply.delivery) {
    case Delivery::never_answer:
      co_await wait_for_close(stream);
      co_return;
    case Delivery::close_mid_reply: {
      const std::string part = wire.head + wire.body.substr(0, wire.body.size() / 2);
      co_await asio::async_write(stream, asio::buffer(part), asio::use_awaitable);
      boost::system::error_code ignored;
      lowest(stream).close(ignored);
      co_return;
    }
    case Delivery::stall_mid_body: {
      const std::string part = wire.head + wire.body.substr(0, wire.body.size() / 2);
      co_await asio::async_write(stream, asio::buffer(part), asio::use_awaitable);
      co_await wait_for_close(stream);
      co_return;
    }
    case Delivery::trickle:
      co_await write_trickle(stream, wire, reply);
      co_await close_gracefully(stream);
      co_return;
    case Delivery::complete:
      co_await write_complete(stream, wire, reply.body_delay);
      co_await close_gracefully(stream);
      co_return;
  }
}

// The gate is opened from a test's thread; looking every few milliseconds
// keeps the serving thread free for other connections meanwhile.
asio::awaitable<void> wait_at_gate(ReplyGate& gate) {
  gate.arrive();
  asio::steady_timer timer(co_await asio::this_coro::executor);
  while (!gate.is_open()) {
    timer.expires_after(std::chrono::milliseconds(2));
    co_await timer.async_wait(asio::use_awaitable);
  }
}

bool asks_keep_alive(const RecordedRequest& request) {
  const auto value = request.header("Connection");
  if (!value || value->size() != 10) return false;
  std::string lower = *value;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "keep-alive";
}

// A kept connection needs a reply whose end the client can find by its length.
bool can_keep_alive(const Reply& reply) {
  return reply.delivery == Delivery::complete &&
         (reply.framing == Framing::content_length || reply.framing == Framing::lower_case_length);
}

// The model route's reply; the request is the coroutine's own copy, since the
// worker may outlive nothing of the caller's.
asio::awaitable<std::optional<Reply>> model_answer(const ModelRoutes& routes, RecordedRequest request) {
  co_return routes.answer(request);
}

// The model route's reply, computed on a worker; the exchange resumes on the
// serving thread.
asio::awaitable<std::optional<Reply>> routed_answer(const RecordedRequest& request,
                                                    const ExchangeContext& context) {
  co_return co_await asio::co_spawn(context.workers, model_answer(context.routes, request),
                                    asio::use_awaitable);
}

// The scripted reply, else the model route's, else the handler's, else the default.
asio::awaitable<Reply> answer(const RecordedRequest& request, const ExchangeContext& context) {
  if (auto scripted = context.script.take_scripted(request)) co_return std::move(*scripted);
  if (auto routed = co_await routed_answer(request, context)) co_return std::move(*routed);
  if (const auto handler = context.script.handler()) {
    if (auto computed = co_await handler->answer(request)) co_return std::move(*computed);
  }
  co_return context.script.default_reply();
}

// Requests that ask for a kept connection ("Connection: keep-alive", as the
// long poll does) are answered without closing, and the next request is read
// from the same connection; any other request ends the connection.
template <class Stream>
asio::awaitable<void> exchange(Stream& stream, const ExchangeContext& context) {
  std::string buffer;
  for (;;) {
    RecordedRequest request = co_await read_request(stream, context, buffer);
    context.log.add(request);
    const Reply reply = co_await answer(request, context);
    if (reply.gate) co_await wait_at_gate(*reply.gate);
    if (const auto late = context.script.delay(context.listener); late.count() > 0) {
      asio::steady_timer timer(co_await asio::this_coro::executor);
      timer.expires_after(late);
      co_await timer.async_wait(asio::use_awaitable);
    }
    if (!asks_keep_alive(request) || !can_keep_alive(reply)) {
      co_await deliver(stream, reply);
      co_return;
    }
    co_await write_complete(stream, build_wire_reply(reply, true), reply.body_delay);
  }
}

}  // namespace

asio::awaitable<void> serve_plain(tcp::socket socket, ExchangeContext context) {
  try {
    co_await exchange(socket, context);
  } catch (const std::exception&) {
    // The client went away or sent something unreadable; the connection just ends.
  }
}

asio::awaitable<void> serve_tls(tcp::socket socket, asio::ssl::context& tls, ExchangeContext context) {
  TlsStream stream(std::move(socket), tls);
  try {
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
    co_await exchange(stream, context);
  } catch (const std::exception&) {
    // A failed handshake (a client that rejects the certificate) ends here too.
  }
}

}  // namespace kilvo::dev
