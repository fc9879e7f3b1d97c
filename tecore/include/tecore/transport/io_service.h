#pragma once
// The I/O service that the core's long-lived network objects share (the push
// channel's socket, reconnect timers).

#include <boost/asio/io_context.hpp>

namespace TeCore {

// The one I/O service of the process, created on first use and destroyed at
// exit.
boost::asio::io_context& io_service_instance();

}  // namespace TeCore
