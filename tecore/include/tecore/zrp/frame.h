#pragma once
// The frame around an outgoing request: Cmd (2 bytes), the session identifier
// as single bytes without count or terminator, the transaction number
// (4 bytes), the body length (4 bytes) and the body. Incoming frames carry no
// session identifier (binary_parser.h).

#include <string>

#include "tecore/zrp/msg.h"

namespace TeCore::Zrp {

// Appends the frame of `msg` to `out` (bytes). The session identifier comes
// from session_source().
void write_frame(const ZRPMsg& msg, std::string& out);

}  // namespace TeCore::Zrp
