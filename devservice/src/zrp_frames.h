#pragma once

// The ZRP frames of the session road: reading the client's request frames
// (which carry the session as bare bytes of unknown length) and writing the
// frames the service sends back and pushes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kilvo::dev {

struct RequestFrame {
  std::uint16_t cmd = 0;
  std::string session;  // the session identifier as sent
  std::uint32_t trans_id = 0;
  std::string body;
};

// Reads Cmd, session, transaction number, length and body; the session's
// length is the one that makes the announced length end the frame exactly.
std::optional<RequestFrame> read_request_frame(std::string_view bytes);

// The reader of the fields of a request body.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : rest_(body) {}
  std::optional<std::uint32_t> number(int width);
  std::optional<std::u16string> string16();
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The writer of a reply or push body.
class BodyWriter {
 public:
  BodyWriter& number(std::uint32_t value, int width);
  BodyWriter& string16(std::u16string_view text);
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

// An incoming frame: Cmd, transaction number, body length, body.
std::string reply_frame(std::uint16_t cmd, std::uint32_t trans_id, const std::string& body);

}  // namespace kilvo::dev
