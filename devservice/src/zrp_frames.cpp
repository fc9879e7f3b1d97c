#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

std::uint32_t little_endian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

constexpr std::size_t kFixedHeader = 10;  // Cmd, transaction number, body length

}  // namespace

// Session identifiers are printable ASCII (hexadecimal digits, or the
// client's zeros before it has a session), and the transaction number after
// one begins with a byte that is not: so the session cannot reach past the
// first unprintable byte. Within that run the longest length that fits wins:
// a shorter one can fit by chance, when the body length happens to equal the
// bytes of identifier and transaction number read as a number (a sign-in of
// 89 bytes read as a 31-character session did).
std::optional<ZrpRequest> read_zrp_request(std::string_view bytes) {
  if (bytes.size() < kFixedHeader) return std::nullopt;
  const auto printable = [](char c) { return c > ' ' && c < 0x7F; };
  std::size_t longest = 0;
  while (longest + kFixedHeader < bytes.size() && printable(bytes[2 + longest])) ++longest;
  for (std::size_t session = longest + 1; session-- > 0;) {
    if (session + kFixedHeader > bytes.size()) continue;
    const std::uint32_t length = little_endian(bytes, 6 + session, 4);
    if (length != bytes.size() - kFixedHeader - session) continue;
    ZrpRequest request;
    request.cmd = static_cast<std::uint16_t>(little_endian(bytes, 0, 2));
    request.session = std::string(bytes.substr(2, session));
    request.trans_id = little_endian(bytes, 2 + session, 4);
    request.body = std::string(bytes.substr(kFixedHeader + session));
    return request;
  }
  return std::nullopt;
}

std::string zrp_reply_frame(std::uint16_t cmd, std::uint32_t trans_id, std::string_view body) {
  BodyWriter frame;
  frame.number(cmd, 2).number(trans_id, 4).number(static_cast<std::uint32_t>(body.size()), 4);
  return frame.bytes() + std::string(body);
}

std::uint32_t BodyReader::number(int bytes) {
  if (failed_ || at_ + static_cast<std::size_t>(bytes) > body_.size()) {
    failed_ = true;
    return 0;
  }
  const std::uint32_t value = little_endian(body_, at_, bytes);
  at_ += static_cast<std::size_t>(bytes);
  return value;
}

std::u16string BodyReader::string16() {
  const std::size_t units = number(2) / 2;
  std::u16string text;
  if (failed_ || at_ + units * 2 > body_.size()) {
    failed_ = true;
    return text;
  }
  for (std::size_t i = 0; i < units; ++i) text.push_back(static_cast<char16_t>(number(2)));
  return text;
}

std::vector<std::uint32_t> BodyReader::id_list() {
  const std::uint32_t count = number(2);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < count && !failed_; ++i) ids.push_back(number(4));
  return ids;
}

BodyWriter& BodyWriter::number(std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return *this;
}

BodyWriter& BodyWriter::string16(std::u16string_view text) {
  number(static_cast<std::uint32_t>(text.size() * 2), 2);
  for (const char16_t unit : text) number(unit, 2);
  return *this;
}

void write_contact(BodyWriter& out, const model::Contact& contact) {
  out.number(static_cast<std::uint32_t>(contact.id), 4)
      .string16(contact.first_name)
      .string16(contact.last_name);
  out.string16(u"").number(static_cast<std::uint32_t>(contact.fields.size()), 2);
  for (const model::ContactField& field : contact.fields) {
    out.number(0, 1).string16(field.text).string16(field.value);
    out.number(static_cast<std::uint32_t>(field.secondary_types.size() + 1), 1);
    out.number(static_cast<std::uint32_t>(field.primary_type), 1);
    for (const int type : field.secondary_types) out.number(static_cast<std::uint32_t>(type), 1);
  }
}

}  // namespace kilvo::dev
