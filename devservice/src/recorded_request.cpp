/*
 * Looks up header values in the raw head lines of a recorded request and gives listeners their
 * printable names.
 */
#include "devservice/recorded_request.h"

#include <algorithm>
#include <cctype>

namespace kilvo::dev {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  // The sizes must match first, because this form of std::equal reads as many characters from `b`
  // as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The first matching line wins, and its first colon splits it: "Host: h:81" gives "h:81". A header
// without a value gives an empty string, not nullopt.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const std::string& line : head_lines) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (same_name(trim(std::string_view(line).substr(0, colon)), name)) {
      return std::string(trim(std::string_view(line).substr(colon + 1)));
    }
  }
  return std::nullopt;
}

std::string_view listener_name(Listener listener) {
  switch (listener) {
    case Listener::zrp:
      return "zrp";
    case Listener::tls:
      return "tls";
    case Listener::query:
      return "query";
    case Listener::web:
      return "web";
  }
  return "unknown";
}

}  // namespace kilvo::dev
