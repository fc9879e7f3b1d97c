#pragma once

// ZRP frames as the simulated service reads and writes them: requests carry
// the session identifier after the Cmd, replies do not.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/model/address_book.h"

namespace kilvo::dev {

struct ZrpRequest {
  std::uint16_t cmd = 0;
  std::string session;
  std::uint32_t trans_id = 0;
  std::string body;
};

// The request in a POST body. The session identifier has no length of its
// own: it is the longest run of printable characters after the Cmd that
// makes the body length field match the bytes that follow. Nothing when no
// length fits.
std::optional<ZrpRequest> read_zrp_request(std::string_view bytes);

// Cmd, transaction number, body length, body.
std::string zrp_reply_frame(std::uint16_t cmd, std::uint32_t trans_id, std::string_view body);

// Reads the wire primitives of a body in order; a read past the end sets
// `failed` and gives 0 or an empty text.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : body_(body) {}
  std::uint32_t number(int bytes);
  std::u16string string16();
  std::vector<std::uint32_t> id_list();  // 2-byte count, 4-byte ids
  bool at_end() const { return at_ >= body_.size(); }
  bool failed() const { return failed_; }

 private:
  std::string_view body_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

class BodyWriter {
 public:
  BodyWriter& number(std::uint32_t value, int bytes);
  BodyWriter& string16(std::u16string_view text);
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

// A contact as the client reads it in a reply or a push (Cmd 19, 20): id,
// names, an empty extra text, then every field with its types.
void write_contact(BodyWriter& out, const model::Contact& contact);

}  // namespace kilvo::dev
