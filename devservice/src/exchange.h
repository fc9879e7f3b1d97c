#pragma once

// One connection of the simulator: read a request, record it, answer as
// scripted, else from the model, else with the default reply.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>

#include "devservice/model_routes.h"
#include "devservice/recorded_request.h"
#include "reply_script.h"
#include "request_log.h"

namespace kilvo::dev {

struct ExchangeContext {
  Listener listener;
  std::uint16_t port;
  ReplyScript& script;
  const ModelRoutes& routes;
  // Where the model's answers are computed, off the serving thread: a page of
  // megabytes takes a while to write, and must not hold up the other
  // connections' requests meanwhile.
  boost::asio::thread_pool::executor_type workers;
  RequestLog& log;
  std::uint64_t connection;  // serial number of the connection
};

// Both end quietly when the client goes away or the simulator stops.
boost::asio::awaitable<void> serve_plain(boost::asio::ip::tcp::socket socket, ExchangeContext context);
boost::asio::awaitable<void> serve_tls(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls,
                                       ExchangeContext context);

}  // namespace kilvo::dev
