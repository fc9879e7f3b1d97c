#include "model/packed_value.h"

#include <algorithm>
#include <cstdint>

#include "tecore/zrp/u_escapes.h"

namespace TeCore::Mdl::detail {
namespace {

void append_unit(std::u16string& out, std::size_t unit) { out.push_back(static_cast<char16_t>(unit)); }

}  // namespace

std::string to_le_bytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::u16string from_le_bytes(const std::string& bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return text;
}

std::u16string pack_texts(const std::vector<std::u16string>& texts) {
  // A record's byte count is one 16-bit little-endian number, which is
  // exactly one unit of the value; the text's units follow unchanged.
  std::u16string value;
  for (const auto& text : texts) {
    const std::size_t units = std::min(text.size(), kMaxPackedUnits);
    append_unit(value, units * 2);
    value.append(text, 0, units);
  }
  return value;
}

bool PackedReader::read(std::u16string& text) {
  if (bytes_.size() - pos_ < 2) return false;
  const std::size_t count = static_cast<uint8_t>(bytes_[pos_]) |
                            (static_cast<std::size_t>(static_cast<uint8_t>(bytes_[pos_ + 1])) << 8);
  if (bytes_.size() - pos_ - 2 < count) return false;
  // An odd count keeps count / 2 units; its last byte is consumed and dropped.
  text = from_le_bytes(bytes_.substr(pos_ + 2, count - count % 2));
  pos_ += 2 + count;
  return true;
}

PackedValue::PackedValue(const std::u16string& value)
    : bytes_(Zrp::decode_u_escapes(to_le_bytes(value))), reader_(bytes_) {}

}  // namespace TeCore::Mdl::detail
