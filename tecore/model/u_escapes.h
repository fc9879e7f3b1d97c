#pragma once
// Decoder of "\u" escapes in the UTF-16LE bytes of a field value.
// TODO: replace by TeCore::Zrp::decode_u_escapes (tecore/zrp/pack.h) once
// the protocol layer provides it; the contract below is the same.

#include <string>

namespace TeCore::Mdl::detail {

// Returns `bytes` with every "\u" followed by four units (six UTF-16 units,
// starting at an even offset) replaced by the one unit that the four units,
// each narrowed to a byte, give as a hexadecimal number (0 when they are not
// hexadecimal). An escape cut short by the end is copied unchanged; an odd
// last byte is dropped.
std::string decode_u_escapes_impl(const std::string& bytes);

}  // namespace TeCore::Mdl::detail
