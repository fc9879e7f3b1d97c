#pragma once

// Turns a scripted reply into the bytes the simulator writes.

#include <string>

#include "devservice/reply.h"

namespace kilvo::dev {

struct WireReply {
  std::string head;  // status line and header lines, ending with the empty line
  std::string body;  // coded and framed body, as written after the head
};

// With `keep_alive` the head says "Connection: keep-alive" instead of "close".
WireReply build_wire_reply(const Reply& reply, bool keep_alive = false);

}  // namespace kilvo::dev
