/*
 * Packs texts into one wide string and reads them back, going through UTF-16LE bytes both ways.
 * Packing pairs the bytes of the written records into units; PackedValue splits units into bytes
 * again and keeps them in a stream, whose position moves on with each read.
 */
#include "model/packed_value.h"

#include "tecore/zrp/corrupt_stream.h"
#include "tecore/zrp/pack.h"
#include "tecore/zrp/u_escapes.h"

namespace TeCore::Mdl::detail {
namespace {

std::string to_le_bytes(const std::u16string& text) {
  std::ostringstream out;
  for (char16_t unit : text) pack::pack_uint16(out, unit);
  return out.str();
}

std::u16string from_le_bytes(const std::string& bytes) {
  std::istringstream in(bytes);
  return pack::read_fixed_string(bytes.size(), in);
}

}  // namespace

std::u16string pack_texts(const std::vector<std::u16string>& texts) {
  std::ostringstream out;
  for (const auto& text : texts) pack::pack_string16(out, text);
  return from_le_bytes(out.str());  // the byte count is always even
}

// Escapes are decoded over the whole value first, so record counts too are read from decoded
// bytes.
PackedValue::PackedValue(const std::u16string& value) : bytes_(Zrp::decode_u_escapes(to_le_bytes(value))) {}

bool PackedValue::read(std::u16string& text) {
  try {
    text = pack::read_string16(bytes_);
    return true;
  } catch (const Zrp::corrupt_stream_error&) {
    return false;
  }
}

}  // namespace TeCore::Mdl::detail
