#pragma once
// Reads one HTTP/1.1 reply from the bytes of a connection, as they arrive.
//
// Our own reader rather than a general HTTP library's, because the service's
// protocol fixes how replies are read: the status code does not change how
// a reply is read (a 500 reply delivers its body like 200), and only three
// headers matter.
//
// An explicit state machine: the head up to the empty line, then the body
// by its length, by chunks, or up to the end of the connection. Everything is
// bounded: the head, the body, and every chunk.

#include <cstddef>
#include <string>
#include <string_view>

#include "tecore/transport/inflate.h"

namespace TeCore::Transport {

class reply_reader {
 public:
  enum class step {
    head,           // collecting bytes up to CR LF CR LF
    body_length,    // Content-Length bytes
    chunk_size,     // a chunk-size line
    chunk_data,     // the bytes of one chunk
    chunk_end,      // the CR LF after a chunk
    body_to_close,  // no length and no chunks: everything up to the close
    done,
  };

  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
  static constexpr std::size_t kMaxChunkLine = 255;

  explicit reply_reader(std::size_t max_body = kMaxReplyBytes);

  // Consumes bytes that arrived; returns how many were used (fewer than
  // given only once the reply is complete). Throws network_exception
  // (NET_ERROR_OTHER) on a head or chunk that passes its bound, or a body
  // that passes `max_body`.
  std::size_t feed(std::string_view bytes);

  // The peer closed the connection: a body read to the close ends with what
  // arrived. Anything else not yet complete (the head, a body with a length
  // or chunks) was cut short and throws network_exception (NET_ERROR_OTHER).
  void peer_closed();

  bool complete() const { return m_step == step::done; }
  // The status code of the status line, 0 when it has none. The reader does
  // not act on it; a 500 reply is read like a 200 one.
  int status() const { return m_status; }
  step current_step() const { return m_step; }
  // The Content-Encoding was "gzip" or "deflate".
  bool compressed() const { return m_compressed; }
  // The body with the chunked coding removed, still content-coded.
  std::string& body() { return m_body; }

 private:
  std::size_t feed_head(std::string_view bytes);
  void read_header_block();
  void read_status_line(std::string_view line);
  void read_header_line(std::string_view line);
  void start_body();
  std::size_t feed_length(std::string_view bytes);
  std::size_t feed_chunk_size(std::string_view bytes);
  std::size_t feed_chunk_data(std::string_view bytes);
  std::size_t feed_chunk_end(std::string_view bytes);
  std::size_t feed_to_close(std::string_view bytes);
  void append_body(std::string_view bytes);

  std::size_t m_max_body;
  step m_step = step::head;
  std::string m_head;        // the head, up to its empty line
  std::string m_chunk_line;  // the chunk-size line being read
  std::string m_body;
  bool m_has_length = false;
  std::size_t m_length = 0;
  bool m_chunked = false;
  bool m_compressed = false;
  std::size_t m_chunk_left = 0;
  int m_status = 0;
};

}  // namespace TeCore::Transport
