/*
 * Turns on TCP keep-alive for an open socket and sets its timers and the limit on unacknowledged
 * data.
 */
#include "keep_alive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace TeCore::Transport {

void enable_keep_alive(boost::asio::ip::tcp::socket& socket) {
  if (!socket.is_open()) return;
  boost::system::error_code ignored;
  socket.set_option(boost::asio::socket_base::keep_alive(true), ignored);
  const int handle = socket.native_handle();
  // The result of setsockopt is dropped, so one refused option does not stop the ones after it.
  const auto set = [handle](int option, int value) {
    setsockopt(handle, IPPROTO_TCP, option, &value, sizeof value);
  };
  set(TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  set(TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
  set(TCP_KEEPCNT, kKeepAliveProbes);
  set(TCP_USER_TIMEOUT, static_cast<int>(kUnacknowledgedLimitMs));
}

}  // namespace TeCore::Transport
