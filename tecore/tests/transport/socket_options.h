#pragma once
// The options the kernel holds for one of this process's own sockets: how
// the tests see that a connection to the service notices a dead path.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace transport_test {

struct dead_path_options {
  int keep_alive = -1, idle = -1, interval = -1, probes = -1;
  int unacknowledged_ms = -1;  // TCP_USER_TIMEOUT
};

// The options of this process's socket connected to `port` on loopback.
inline std::optional<dead_path_options> socket_to(std::uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != port)
      continue;
    dead_path_options options;
    const auto get = [fd](int level, int name, int& value) {
      socklen_t length = sizeof value;
      getsockopt(fd, level, name, &value, &length);
    };
    get(SOL_SOCKET, SO_KEEPALIVE, options.keep_alive);
    get(IPPROTO_TCP, TCP_KEEPIDLE, options.idle);
    get(IPPROTO_TCP, TCP_KEEPINTVL, options.interval);
    get(IPPROTO_TCP, TCP_KEEPCNT, options.probes);
    get(IPPROTO_TCP, TCP_USER_TIMEOUT, options.unacknowledged_ms);
    return options;
  }
  return std::nullopt;
}

// Both ways a dead path shows: an idle connection's probes go unanswered,
// sent data is never acknowledged. Either must end the connection within
// `limit_seconds`.
inline bool notices_dead_path_within(const dead_path_options& options, int limit_seconds) {
  return options.keep_alive == 1 && options.idle > 0 &&
         options.idle + options.interval * options.probes <= limit_seconds && options.unacknowledged_ms > 0 &&
         options.unacknowledged_ms <= limit_seconds * 1000;
}

}  // namespace transport_test
