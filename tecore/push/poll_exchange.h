#pragma once
// The bytes of the long poll: the request head, and the one thing the client
// reads from a reply head, the length of its body.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tecore/transport/transport_hooks.h"

namespace TeCore::Transport {

// The poll's head, in the order and spelling the service expects, ending with
// the empty line. Through the proxy the target is absolute and the proxy
// credentials follow the fixed lines.
std::string poll_request_head(const std::string& host, const std::string& port, std::size_t frame_length,
                              const proxy_record& proxy);

// Whether `received`, the first bytes of a reply, can still begin a status
// line "HTTP/1.x ": false as soon as one byte differs.
bool could_begin_status_line(std::string_view received);

// What a poll reply's head says about its body.
struct poll_reply_framing {
  enum class kind {
    length,     // a Content-Length header (any case): read exactly that many bytes
    chunked,    // a chunked body: never sent by the service, refused
    unbounded,  // no length at all: the body would only end at the close, refused
  };
  kind framing = kind::unbounded;
  std::size_t length = 0;
};

// Reads the head block (status line, header lines, empty line). A length that
// is not a plain decimal number, or one beyond `limit`, is reported as
// `unbounded` or by a length above `limit`, never wrapped.
poll_reply_framing read_poll_reply_head(std::string_view head, std::size_t limit);

}  // namespace TeCore::Transport
