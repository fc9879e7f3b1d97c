#include "reply_reader.h"

#include <algorithm>

#include "tecore/transport/network_exception.h"
#include "util/text_scan.h"

namespace TeCore::Transport {
namespace {

[[noreturn]] void malformed() { throw network_exception(NET_ERROR_OTHER); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Digits up to the first non-digit, in `base`; a value above `limit` fails.
std::size_t leading_number(std::string_view text, unsigned base, std::size_t limit) {
  std::size_t value = 0;
  for (char c : text) {
    const int digit = Util::hex_digit_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
    value = value * base + static_cast<unsigned>(digit);
    if (value > limit) malformed();
  }
  return value;
}

}  // namespace

reply_reader::reply_reader(std::size_t max_body) : m_max_body(max_body) {}

std::size_t reply_reader::feed(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && m_step != step::done) {
    const std::string_view rest = bytes.substr(used);
    switch (m_step) {
      case step::head:
        used += feed_head(rest);
        break;
      case step::body_length:
        used += feed_length(rest);
        break;
      case step::chunk_size:
        used += feed_chunk_size(rest);
        break;
      case step::chunk_data:
        used += feed_chunk_data(rest);
        break;
      case step::chunk_end:
        used += feed_chunk_end(rest);
        break;
      case step::body_to_close:
        used += feed_to_close(rest);
        break;
      case step::done:
        break;
    }
  }
  return used;
}

void reply_reader::peer_closed() {
  // Only a body without length or chunks ends at the close. Anywhere else
  // the close cuts the reply short (or leaves no reply at all), and a part of
  // a reply must never pass for the whole of it.
  if (m_step != step::body_to_close && m_step != step::done) malformed();
  m_step = step::done;
}

std::size_t reply_reader::feed_head(std::string_view bytes) {
  const std::size_t before = m_head.size();
  const std::string_view taken = bytes.substr(0, kMaxHeadBytes - before);
  m_head.append(taken);
  const std::size_t end = m_head.find("\r\n\r\n", before < 3 ? 0 : before - 3);
  if (end == std::string::npos) {
    if (m_head.size() >= kMaxHeadBytes) malformed();
    return taken.size();
  }
  m_head.resize(end + 4);
  read_header_block();
  start_body();
  return end + 4 - before;
}

void reply_reader::read_header_block() {
  std::string_view rest(m_head);
  bool status_line = true;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    const std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    if (line == "\r") break;
    if (status_line) {
      read_status_line(line);
    } else {
      read_header_line(line);
    }
    status_line = false;
  }
  m_head.clear();
}

void reply_reader::read_status_line(std::string_view line) {
  // "HTTP/1.1 200 OK": three digits after the first blank.
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.size() < blank + 4) return;
  int status = 0;
  for (char c : line.substr(blank + 1, 3)) {
    if (c < '0' || c > '9') return;
    status = status * 10 + (c - '0');
  }
  m_status = status;
}

void reply_reader::read_header_line(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = Util::trim(line.substr(colon + 1), is_blank);
  if (Util::equal_ignoring_ascii_case(name, "Content-Length")) {
    m_has_length = true;
    m_length = leading_number(value, 10, m_max_body);
  } else if (Util::equal_ignoring_ascii_case(name, "Content-Encoding")) {
    m_compressed =
        Util::equal_ignoring_ascii_case(value, "gzip") || Util::equal_ignoring_ascii_case(value, "deflate");
  } else if (Util::equal_ignoring_ascii_case(name, "Transfer-Encoding")) {
    m_chunked = Util::equal_ignoring_ascii_case(value, "chunked");
  }
}

void reply_reader::start_body() {
  if (m_chunked) {
    m_step = step::chunk_size;
  } else if (m_has_length) {
    m_step = m_length == 0 ? step::done : step::body_length;
    // One block of the announced size (already held to the body's bound):
    // grown by doubling, a contacts page of megabytes was copied several
    // times and held up to twice its size.
    m_body.reserve(m_length);
  } else {
    // The request asked for "Connection: close", so the end of the
    // connection marks the end of a body that gives no length.
    m_step = step::body_to_close;
  }
}

std::size_t reply_reader::feed_length(std::string_view bytes) {
  const std::size_t take = std::min(bytes.size(), m_length - m_body.size());
  append_body(bytes.substr(0, take));
  if (m_body.size() == m_length) m_step = step::done;
  return take;
}

std::size_t reply_reader::feed_chunk_size(std::string_view bytes) {
  const std::size_t newline = bytes.find('\n');
  const std::size_t take = newline == std::string_view::npos ? bytes.size() : newline + 1;
  m_chunk_line.append(bytes.substr(0, take));
  if (m_chunk_line.size() > kMaxChunkLine + 1) malformed();
  if (newline == std::string_view::npos) return take;
  // Extensions after the digits are ignored.
  m_chunk_left = leading_number(m_chunk_line, 16, m_max_body);
  m_chunk_line.clear();
  // Trailers after the last chunk are ignored.
  m_step = m_chunk_left == 0 ? step::done : step::chunk_data;
  return take;
}

std::size_t reply_reader::feed_chunk_data(std::string_view bytes) {
  const std::size_t take = std::min(bytes.size(), m_chunk_left);
  append_body(bytes.substr(0, take));
  m_chunk_left -= take;
  if (m_chunk_left == 0) {
    m_chunk_left = 2;  // the CR LF after the chunk's bytes
    m_step = step::chunk_end;
  }
  return take;
}

std::size_t reply_reader::feed_chunk_end(std::string_view bytes) {
  const std::size_t take = std::min(bytes.size(), m_chunk_left);
  m_chunk_left -= take;
  if (m_chunk_left == 0) m_step = step::chunk_size;
  return take;
}

std::size_t reply_reader::feed_to_close(std::string_view bytes) {
  append_body(bytes);
  return bytes.size();
}

void reply_reader::append_body(std::string_view bytes) {
  if (bytes.size() > m_max_body - m_body.size()) malformed();
  m_body.append(bytes);
}

}  // namespace TeCore::Transport
