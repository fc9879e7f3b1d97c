#pragma once

// A bare-socket client for the simulator's tests: it sends bytes as given and
// keeps every byte that comes back, so that tests see the wire, not a parser's view.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kilvo::dev::test {

struct RawResult {
  bool connected = false;
  int connect_error = 0;     // errno of a failed connect
  std::string bytes;         // everything received
  bool peer_closed = false;  // the peer closed (FIN or reset) before the time limit
  bool timed_out = false;    // the time limit passed with the connection still open
};

// Connects to 127.0.0.1:port, sends `request`, reads until the peer closes or
// `limit` passes without new bytes.
RawResult raw_exchange(std::uint16_t port, std::string_view request,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// Whether a connection to 127.0.0.1:port is accepted; it is closed at once.
bool accepts(std::uint16_t port);

// A reply split at the empty line.
struct RawReply {
  std::string status_line;
  std::map<std::string, std::string> headers;  // names as received
  std::string body;                            // raw bytes after the empty line
};
RawReply split_reply(const std::string& bytes);

// The payload of a chunked body; throws std::runtime_error when it is not well formed.
std::string dechunk(std::string_view body);
// zlib inflation that takes either wrapper (gzip or zlib).
std::string inflate_any(std::string_view data);

// "POST <target> HTTP/1.1" with a Content-Length and the given body.
std::string post_request(std::string_view target, std::string_view body);

}  // namespace kilvo::dev::test
