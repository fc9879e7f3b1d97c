#pragma once
// Name lookups that a time limit can abandon.
//
// The system's lookup (getaddrinfo) cannot be interrupted, and Asio's
// asynchronous resolve runs it on a thread that its I/O context waits for,
// both when the resolve is cancelled and when the context is destroyed: a
// lookup that hangs would hold the exchange past its connect limit. So each
// lookup runs on a thread of its own that owns its result; a caller whose
// limit passes leaves it behind, and the thread ends when the system's
// lookup returns, touching nothing but its own result.

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TeCore::Transport {

using lookup_function = std::function<std::vector<boost::asio::ip::tcp::endpoint>(
    const std::string& host, const std::string& port, boost::system::error_code& error)>;

// The addresses of host and port in the system's order. Throws
// network_exception: NET_ERROR_OTHER when `deadline` passes first, the
// lookup's own failure otherwise.
std::vector<boost::asio::ip::tcp::endpoint> resolve_within(const std::string& host, const std::string& port,
                                                           std::chrono::steady_clock::time_point deadline);

// Replaces the system's lookup, for tests; an empty function restores it.
void set_lookup_function(lookup_function lookup);

}  // namespace TeCore::Transport
