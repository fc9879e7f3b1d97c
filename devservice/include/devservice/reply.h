#pragma once

// A scripted reply of the service simulator and the ways it can misbehave.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kilvo::dev {

// How the reply body is compressed on the wire. The matching "Content-Encoding"
// header is added by the simulator. To send a body that claims a coding it does
// not have (a corrupt gzip reply), keep `identity` and add the header by hand.
enum class Coding {
  identity,  // the body as given
  gzip,      // RFC 1952, "Content-Encoding: gzip"
  deflate,   // zlib wrapper (RFC 1950), "Content-Encoding: deflate"
};

// How the end of the body is told to the client.
enum class Framing {
  content_length,     // "Content-Length: N"
  lower_case_length,  // "content-length: N", a name some readers do not match
  to_close,           // no length header at all: the body ends when the connection closes
  chunked,            // "Transfer-Encoding: chunked", chunks of at most `chunk_size` bytes
};

// What the simulator does after it has read and recorded the request.
enum class Delivery {
  complete,         // the whole reply, then the connection is closed
  never_answer,     // nothing is sent; the connection stays open until the client closes it
                    // or the simulator stops
  close_mid_reply,  // the head and the first half of the wire body, then an abrupt close
                    // (over TLS without a close_notify)
  stall_mid_body,   // the head and the first half of the wire body, then nothing more; the
                    // connection stays open until the client closes it or the simulator stops
  trickle,          // the head, then the wire body `trickle_bytes` at a time with
                    // `trickle_interval` between chunks, then the close as for complete
};

// Holds replies back: a reply with a gate is recorded, then waits until the
// gate opens before anything of it is sent. A test thereby knows that a
// request is under way and can act before its answer arrives.
class ReplyGate {
 public:
  void open();
  bool is_open() const;
  // Waits until `count` replies have reached the gate (opened or not); false
  // when `timeout` passes first.
  bool wait_for_arrivals(std::size_t count, std::chrono::milliseconds timeout) const;
  // Replies that reached the gate so far.
  std::size_t arrivals() const;

  // For the simulator: a reply has reached the gate.
  void arrive();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = false;
  std::size_t arrivals_ = 0;
};

struct Reply {
  int status = 200;
  std::string reason;  // empty: the usual phrase for `status`
  // Extra header lines in the given order, written after the framing and coding
  // headers and before "Connection: close". Names are written exactly as given.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // bytes before content coding
  Coding coding = Coding::identity;
  Framing framing = Framing::content_length;
  Delivery delivery = Delivery::complete;
  std::size_t chunk_size = 1024;  // with Framing::chunked; 0 counts as 1
  // A pause between the head and the body, so that the body arrives in a later
  // read than the head. Zero writes head and body together.
  std::chrono::milliseconds body_delay{0};
  // With Delivery::trickle; 0 bytes counts as 1.
  std::size_t trickle_bytes = 64;
  std::chrono::milliseconds trickle_interval{50};
  // Without a gate the reply goes out at once.
  std::shared_ptr<ReplyGate> gate;

  // A 200 reply carrying `bytes` as an octet stream (a ZRP frame, say).
  static Reply octets(std::string bytes);
  // A 200 reply carrying `text` as UTF-16LE code units, the way the query pages answer.
  static Reply utf16(std::u16string_view text);
  // A reply with the given status and an empty body.
  static Reply status_only(int status);
};

// The usual reason phrase of an HTTP status code ("Status" for codes it does not know).
std::string_view reason_phrase(int status);

}  // namespace kilvo::dev
