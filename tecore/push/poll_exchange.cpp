/*
 * Builds the text sent ahead of a poll's frame and judges the start of its reply, keeping no state
 * between calls. While a head is arriving, the poll cycle asks could_begin_status_line after each
 * read; once the blank line is in, it passes the head to read_poll_reply_head, whose result
 * decides whether the body is read and how many bytes to wait for.
 */
#include "push/poll_exchange.h"

#include <algorithm>

#include "transport/request_head.h"
#include "util/text_scan.h"

namespace TeCore::Transport {
namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal length; nullopt for anything else. Saturates one past `limit`.
std::optional<std::size_t> decimal_length(std::string_view text, std::size_t limit) {
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    // Stopping here keeps value at or below limit before each multiplication, so a long run of
    // digits cannot wrap: with limit 100, "1234" goes 1, 12, 123 and returns 101.
    if (value > limit) return limit + 1;
  }
  return value;
}

bool contains_chunked(std::string_view value) {
  // Adding 7 to the index, not subtracting it from the size, keeps the unsigned arithmetic from
  // wrapping on short values. "gzip, chunked" matches at index 6.
  for (std::size_t at = 0; at + 7 <= value.size(); ++at) {
    if (Util::equal_ignoring_ascii_case(value.substr(at, 7), "chunked")) return true;
  }
  return false;
}

}  // namespace

std::string poll_request_head(const std::string& host, const std::string& port, std::size_t frame_length,
                              const proxy_record& proxy) {
  const std::string target = proxy.enabled ? "http://" + host_port(host, port) + "/zrp/msg" : "/zrp/msg";
  std::string head;
  head += "POST " + target + " HTTP/1.1\r\n";
  head += "User-Agent: ZRP Client\r\n";
  head += "Host: " + bracketed_host(host) + "\r\n";
  // Counts the frame alone; the caller appends it straight after the blank line.
  head += "Content-Length: " + std::to_string(frame_length) + "\r\n";
  head += "Content-Type: application/octet-stream\r\n";
  head += "Accept: */*\r\n";
  head += "Enc: UTF-16LE\r\n";
  head += "Keep-Alive: 300\r\n";
  head += "Connection: keep-alive\r\n";
  if (proxy.enabled) head += "Proxy-Authorization: Basic " + proxy_credentials(proxy) + "\r\n";
  head += "\r\n";
  return head;
}

poll_reply_framing read_poll_reply_head(std::string_view head, std::size_t limit) {
  poll_reply_framing result;
  bool first = true;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = trim(head.substr(0, end));
    // A last line without a newline is taken whole, and the emptied head then ends the loop.
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    if (first) {  // the status line is not looked at
      first = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    // Returns at once, so chunked wins over a Content-Length on either side of it.
    if (Util::equal_ignoring_ascii_case(name, "Transfer-Encoding") && contains_chunked(value)) {
      result.framing = poll_reply_framing::kind::chunked;
      return result;
    }
    if (Util::equal_ignoring_ascii_case(name, "Content-Length")) {
      const auto length = decimal_length(value, limit);
      // An unreadable length leaves the result as it was; with no other length the head stays
      // unbounded.
      if (!length) continue;
      result.framing = poll_reply_framing::kind::length;
      result.length = *length;
    }
  }
  return result;
}

bool could_begin_status_line(std::string_view received) {
  constexpr std::string_view kStart = "HTTP/1.";
  // Comparing only what has arrived lets "HT", or nothing at all, pass until more bytes come.
  const std::size_t common = std::min(received.size(), kStart.size());
  if (received.substr(0, common) != kStart.substr(0, common)) return false;
  if (received.size() > kStart.size() && (received[kStart.size()] < '0' || received[kStart.size()] > '9'))
    return false;
  // "HTTP/1.1" passes at eight bytes; a ninth must be a space, so "HTTP/1.10" fails.
  return received.size() <= kStart.size() + 1 || received[kStart.size() + 1] == ' ';
}

}  // namespace TeCore::Transport
