#pragma once
// Decoding of "\u" escapes inside the UTF-16LE bytes of a contact field value.

#include <string>

namespace TeCore::Zrp {

// Returns `bytes` (UTF-16LE text) with every "\uXXXX" (six code units)
// replaced by the one code unit the four hexadecimal digits name; digits that
// are not hexadecimal give the unit 0. Escapes are only recognised at code
// unit boundaries; an escape without four units after it is copied as it is.
// A single trailing byte after the last escape is dropped.
std::string decode_u_escapes(const std::string& bytes);

}  // namespace TeCore::Zrp
