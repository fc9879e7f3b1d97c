#pragma once
// TCP keep-alive with short timers on the sockets to the service, and a limit
// on data left unacknowledged, so that a peer that has gone (a link that drops
// everything silently, a NAT that forgot the connection, a proxy that died)
// is found in about a minute whatever the connection is doing: idle while a
// poll is held on purpose for minutes (keep-alive), or with a request sent
// into the dead path (the kernel would otherwise retransmit for 15 minutes).

#include <boost/asio/ip/tcp.hpp>

namespace TeCore::Transport {

// First probe after 30 s of silence, then every 10 s; three unanswered
// probes end the connection (about 60 s in all).
inline constexpr int kKeepAliveIdleSeconds = 30;
inline constexpr int kKeepAliveIntervalSeconds = 10;
inline constexpr int kKeepAliveProbes = 3;
// Sent data unacknowledged this long ends the connection; with keep-alive on,
// the same limit ends one whose probes go unanswered.
inline constexpr unsigned kUnacknowledgedLimitMs = 60000;

// Best effort: a socket that refuses an option keeps the system's timers.
// Sets both keep-alive and the limit on unacknowledged data.
void enable_keep_alive(boost::asio::ip::tcp::socket& socket);

}  // namespace TeCore::Transport
