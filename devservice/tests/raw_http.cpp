/*
 * Speaks HTTP over bare sockets, so that tests see the exact bytes a server sends. post_request()
 * builds a request, raw_exchange() sends it and collects everything until the peer closes, and
 * split_reply() takes the result apart. dechunk() and inflate_any() then decode a body and throw
 * on malformed or incomplete data.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <stdexcept>

namespace kilvo::dev::test {
namespace {

int connect_loopback(std::uint16_t port, int& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // errno is saved first because close() may change it.
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// send() may take only part of the data, so the rest is sent again. MSG_NOSIGNAL turns a closed
// peer into an error instead of a SIGPIPE that would end the test. An error just ends the sending,
// and a reply already sent can still be read.
void send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

// The end of the reply is the closing of the connection, not its Content-Length, so a request
// should ask for "Connection: close". Otherwise the call lasts until `limit` passes without data.
// The limit starts anew with each wait.
RawResult raw_exchange(std::uint16_t port, std::string_view request, std::chrono::milliseconds limit) {
  RawResult result;
  const int fd = connect_loopback(port, result.connect_error);
  if (fd < 0) return result;
  result.connected = true;
  send_all(fd, request);
  char buffer[4096];
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    if (::poll(&watch, 1, static_cast<int>(limit.count())) == 0) {
      result.timed_out = true;
      break;
    }
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    // A receive error, such as a reset, counts as closed too; bytes received before it are kept.
    if (received <= 0) {
      result.peer_closed = true;
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(received));
  }
  ::close(fd);
  return result;
}

bool accepts(std::uint16_t port) {
  int error = 0;
  const int fd = connect_loopback(port, error);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Without an empty line, all the bytes count as head and the body stays empty.
RawReply split_reply(const std::string& bytes) {
  RawReply reply;
  const auto end = bytes.find("\r\n\r\n");
  const std::string head = bytes.substr(0, end);
  reply.body = end == std::string::npos ? std::string() : bytes.substr(end + 4);
  std::size_t at = 0;
  bool first = true;
  while (at <= head.size()) {
    // The last line has no CRLF, so find() gives npos and min() picks the end of the head; adding
    // 2 then ends the loop.
    const auto line_end = std::min(head.find("\r\n", at), head.size());
    const std::string line = head.substr(at, line_end - at);
    at = line_end + 2;
    if (first) {
      reply.status_line = line;
      first = false;
      continue;
    }
    const auto colon = line.find(": ");
    // A repeated header keeps its last value; a line without ": " is skipped.
    if (colon != std::string::npos) reply.headers[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return reply;
}

// Sizes are hexadecimal: "3\r\nabc\r\n0\r\n\r\n" gives "abc", and "1a" announces 26 bytes. After
// the zero chunk just one empty line may follow, so trailers are refused.
std::string dechunk(std::string_view body) {
  std::string out;
  for (;;) {
    const auto line_end = body.find("\r\n");
    if (line_end == std::string_view::npos) throw std::runtime_error("chunk size line without end");
    const std::size_t size = std::stoul(std::string(body.substr(0, line_end)), nullptr, 16);
    body.remove_prefix(line_end + 2);
    if (size == 0) {
      if (body != "\r\n") throw std::runtime_error("no empty line after the last chunk");
      return out;
    }
    // The two extra bytes are the CRLF after the data, which the size does not count.
    if (body.size() < size + 2 || body.substr(size, 2) != "\r\n") throw std::runtime_error("short chunk");
    out.append(body.substr(0, size));
    body.remove_prefix(size + 2);
  }
}

std::string inflate_any(std::string_view data) {
  z_stream stream{};
  // 15 is the largest window, and adding 32 makes zlib detect a zlib or gzip header by itself.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int result = Z_OK;
  while (result == Z_OK) {
    char piece[4096];
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    // Input that stops too soon ends the loop with a code other than Z_STREAM_END, which is thrown
    // below after the stream is freed.
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(piece, sizeof piece - stream.avail_out);
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("not a complete compressed stream");
  return out;
}

std::string post_request(std::string_view target, std::string_view body) {
  std::string request = "POST " + std::string(target) + " HTTP/1.1\r\n";
  request += "Host: 127.0.0.1\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Makes the server close after its reply, which raw_exchange() relies on to finish.
  request += "Connection: close\r\n\r\n";
  request += body;
  return request;
}

}  // namespace kilvo::dev::test
