#pragma once
// TCP keep-alive with short timers on the sockets to the service, so that a
// peer that has gone (a link that drops everything silently, a proxy that
// died) is found in about a minute, also while a poll is held on purpose for
// minutes.

#include <boost/asio/ip/tcp.hpp>

namespace TeCore::Transport {

// First probe after 30 s of silence, then every 10 s; three unanswered
// probes end the connection (about 60 s in all).
inline constexpr int kKeepAliveIdleSeconds = 30;
inline constexpr int kKeepAliveIntervalSeconds = 10;
inline constexpr int kKeepAliveProbes = 3;

// Best effort: a socket that refuses an option keeps the system's timers.
void enable_keep_alive(boost::asio::ip::tcp::socket& socket);

}  // namespace TeCore::Transport
