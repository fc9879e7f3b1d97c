#pragma once
// The I/O service that the core's long-lived network objects share: the push
// channel's socket and timers.

#include <boost/asio/io_context.hpp>

namespace TeCore {

// The one I/O service of the process, created on first use and destroyed at
// exit. Nothing runs it on its own: the push channel's poll thread runs it
// while the channel is started, and whoever stops that thread runs what is
// left queued. The HTTP exchanges do not use it (each drives an I/O context
// of its own on the calling thread), nor do the reconnect waits (they run on
// the core clock, util/clock.h).
boost::asio::io_context& io_service_instance();

}  // namespace TeCore
