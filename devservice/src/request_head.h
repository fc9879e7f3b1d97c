#pragma once

// Reading of a received request head. The simulator reads heads itself, rather
// than through a general HTTP library, so that tests see the lines exactly as sent.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "devservice/recorded_request.h"

namespace kilvo::dev {

// Fills request line, head lines, method, target and path from `head` (which ends
// with the empty line) and keeps `head` itself.
void read_head(std::string head, RecordedRequest& request);

// The body length the head announces: the first "Content-Length" line, any case;
// 0 without one or with a value that is not a number up to `limit`.
std::size_t announced_length(const RecordedRequest& request, std::size_t limit);

// The target's path: no scheme and authority of an absolute target, no query.
std::string target_path(std::string_view target);

// Sets `command` for a request on the ZRP paths whose body holds at least the Cmd.
void read_command(RecordedRequest& request);

}  // namespace kilvo::dev
