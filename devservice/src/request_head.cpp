/*
 * Turns the received text of a request into the fields of a RecordedRequest. read_head() has to
 * run first: announced_length() searches the head lines it fills, and read_command() tests the
 * path it sets and needs the body in place as well. Malformed input raises no error; a field stays
 * unset or a length reads as 0.
 */
#include "request_head.h"

#include <charconv>

namespace kilvo::dev {
namespace {

// "GET /a?b HTTP/1.1" has spaces at 3 and 8, so the target is the 8 - 3 - 1 = 4 characters "/a?b".
// Without a space the whole line is the method, and target and path are left alone.
void split_request_line(RecordedRequest& request) {
  const std::string_view line = request.request_line;
  const auto first = line.find(' ');
  if (first == std::string_view::npos) {
    request.method = std::string(line);
    return;
  }
  request.method = std::string(line.substr(0, first));
  const auto second = line.find(' ', first + 1);
  request.target =
      std::string(line.substr(first + 1, second == std::string_view::npos ? line.npos : second - first - 1));
  request.path = target_path(request.target);
}

}  // namespace

void read_head(std::string head, RecordedRequest& request) {
  std::string_view rest = head;
  bool first = true;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (line.empty()) break;
    if (first) {
      request.request_line = std::string(line);
      first = false;
    } else {
      request.head_lines.emplace_back(line);
    }
  }
  split_request_line(request);
  // Moved last, because `rest` and `line` are views into `head`.
  request.head = std::move(head);
}

std::size_t announced_length(const RecordedRequest& request, std::size_t limit) {
  const auto value = request.header("Content-Length");
  if (!value) return 0;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
  // The whole value must be digits: "12x" stops early and counts as 0, and so does a number too
  // large for size_t.
  if (error != std::errc{} || end != value->data() + value->size() || length > limit) return 0;
  return length;
}

std::string target_path(std::string_view target) {
  const auto scheme = target.find("://");
  if (scheme != std::string_view::npos && target.find('/') > scheme) {
    const auto path_start = target.find('/', scheme + 3);
    target = path_start == std::string_view::npos ? std::string_view("/") : target.substr(path_start);
  }
  return std::string(target.substr(0, target.find('?')));
}

void read_command(RecordedRequest& request) {
  if (request.path != "/zrp/msg/" && request.path != "/zrp/msg") return;
  if (request.body.size() < 2) return;
  const auto low = static_cast<unsigned char>(request.body[0]);
  const auto high = static_cast<unsigned char>(request.body[1]);
  // Low byte first: 08 10 is 0x1008, which is 4104.
  request.command = static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace kilvo::dev
