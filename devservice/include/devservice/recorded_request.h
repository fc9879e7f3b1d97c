#pragma once

// One request as the service simulator received it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kilvo::dev {

// The listeners of the simulator, after the service's ports.
enum class Listener {
  zrp,    // plain HTTP: ZRP frames on "/zrp/msg/" (8080 on the real service)
  tls,    // the same over TLS, used for sign-in (8443)
  query,  // plain HTTP: the JSON query pages (81)
  web,    // plain HTTP: the web pages the client shows, registration and password reset (8000)
};

std::string_view listener_name(Listener listener);

struct RecordedRequest {
  Listener listener = Listener::zrp;
  std::uint16_t port = 0;               // the simulator's port that took the connection
  std::uint64_t connection = 0;         // serial number of the connection, from 1: kept connections repeat it
  std::string head;                     // the raw head bytes, up to and including the empty line
  std::string request_line;             // the first line, without its CR LF
  std::vector<std::string> head_lines;  // the header lines in order, each without its CR LF
  std::string body;                     // exactly "Content-Length" bytes (none without the header)
  std::string method;                   // from the request line
  std::string target;                   // from the request line, as sent (may be absolute)
  std::string path;                     // the target without scheme, authority and query
  std::optional<std::uint16_t> command;  // the frame's Cmd for a request on "/zrp/msg/"

  // The value of the first header line whose name matches `name` without regard to
  // case, with surrounding blanks removed; nothing when no line has that name.
  std::optional<std::string> header(std::string_view name) const;
};

}  // namespace kilvo::dev
