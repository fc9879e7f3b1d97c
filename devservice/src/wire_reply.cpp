/*
 * Turns a Reply into the head and body to be written to the connection. The body is compressed
 * first and framed second, so the announced length and the chunk sizes count coded bytes. Head and
 * body stay separate strings in the result.
 */
#include "wire_reply.h"

#include <algorithm>
#include <cstdio>

#include "compression.h"

namespace kilvo::dev {
namespace {

std::string coded_body(const Reply& reply) {
  switch (reply.coding) {
    case Coding::identity:
      return reply.body;
    case Coding::gzip:
      return gzip_compress(reply.body);
    case Coding::deflate:
      return zlib_compress(reply.body);
  }
  return reply.body;
}

// The size is in hexadecimal, as HTTP chunking requires: 26 gives "1a" and a line end.
std::string chunk_size_line(std::size_t size) {
  char line[32];
  std::snprintf(line, sizeof line, "%zx\r\n", size);
  return line;
}

std::string chunked(const std::string& body, std::size_t chunk_size) {
  // A chunk size of 0 is raised to 1; with a step of 0 the loop would never advance.
  const std::size_t step = std::max<std::size_t>(chunk_size, 1);
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += step) {
    const std::size_t size = std::min(step, body.size() - at);
    out += chunk_size_line(size);
    out.append(body, at, size);
    out += "\r\n";
  }
  // The zero-size chunk ends the body. "hello" in chunks of 2 goes out as "he", "ll", "o" and this
  // one; an empty body is this one alone.
  out += "0\r\n\r\n";
  return out;
}

std::string framing_header(Framing framing, std::size_t length) {
  switch (framing) {
    case Framing::content_length:
      return "Content-Length: " + std::to_string(length) + "\r\n";
    case Framing::lower_case_length:
      return "content-length: " + std::to_string(length) + "\r\n";
    // No length is announced: the client learns where the body ends from the closing of the
    // connection.
    case Framing::to_close:
      return {};
    case Framing::chunked:
      return "Transfer-Encoding: chunked\r\n";
  }
  return {};
}

std::string coding_header(Coding coding) {
  switch (coding) {
    case Coding::identity:
      return {};
    case Coding::gzip:
      return "Content-Encoding: gzip\r\n";
    case Coding::deflate:
      return "Content-Encoding: deflate\r\n";
  }
  return {};
}

}  // namespace

WireReply build_wire_reply(const Reply& reply, bool keep_alive) {
  WireReply wire;
  const std::string body = coded_body(reply);
  // A reason set in the reply wins; an empty one falls back to the phrase for the status.
  const std::string reason = reply.reason.empty() ? std::string(reason_phrase(reply.status)) : reply.reason;
  wire.head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason + "\r\n";
  wire.head += framing_header(reply.framing, body.size());
  wire.head += coding_header(reply.coding);
  for (const auto& [name, value] : reply.headers) wire.head += name + ": " + value + "\r\n";
  // Has to come last, because its second line break is the empty line that ends the head.
  wire.head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  wire.body = reply.framing == Framing::chunked ? chunked(body, reply.chunk_size) : body;
  return wire;
}

}  // namespace kilvo::dev
