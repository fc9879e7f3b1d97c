#include "zrp_frames.h"

namespace kilvo::dev {
namespace {

std::uint32_t little_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

std::optional<RequestFrame> read_request_frame(std::string_view bytes) {
  if (bytes.size() < 10) return std::nullopt;
  for (std::size_t session = 0; session + 10 <= bytes.size(); ++session) {
    const std::uint32_t length = little_endian(bytes.substr(2 + session + 4, 4));
    if (2 + session + 8 + std::size_t{length} != bytes.size()) continue;
    RequestFrame frame;
    frame.cmd = static_cast<std::uint16_t>(little_endian(bytes.substr(0, 2)));
    frame.session = std::string(bytes.substr(2, session));
    frame.trans_id = little_endian(bytes.substr(2 + session, 4));
    frame.body = std::string(bytes.substr(2 + session + 8));
    return frame;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> BodyReader::number(int width) {
  const auto size = static_cast<std::size_t>(width);
  if (rest_.size() < size) return std::nullopt;
  const std::uint32_t value = little_endian(rest_.substr(0, size));
  rest_.remove_prefix(size);
  return value;
}

std::optional<std::u16string> BodyReader::string16() {
  const auto count = number(2);
  if (!count || *count % 2 != 0 || rest_.size() < *count) return std::nullopt;
  std::u16string text;
  for (std::size_t i = 0; i < *count; i += 2)
    text.push_back(static_cast<char16_t>(little_endian(rest_.substr(i, 2))));
  rest_.remove_prefix(*count);
  return text;
}

BodyWriter& BodyWriter::number(std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return *this;
}

BodyWriter& BodyWriter::string16(std::u16string_view text) {
  // Texts longer than a count can say are cut, never wrapped.
  if (text.size() > 32767) text = text.substr(0, 32767);
  number(static_cast<std::uint32_t>(text.size() * 2), 2);
  for (char16_t unit : text) number(unit, 2);
  return *this;
}

std::string reply_frame(std::uint16_t cmd, std::uint32_t trans_id, const std::string& body) {
  return BodyWriter()
             .number(cmd, 2)
             .number(trans_id, 4)
             .number(static_cast<std::uint32_t>(body.size()), 4)
             .bytes() +
         body;
}

}  // namespace kilvo::dev
