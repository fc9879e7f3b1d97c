#pragma once
// Conversions between UTF-8 and UTF-16. These are the only place where text
// changes encoding; wire and file formats that define their own byte-wise
// mapping use StringUtil instead.

#include <string>
#include <string_view>

namespace TeCore {

// Decodes UTF-8 into UTF-16 code units. Malformed sequences, overlong forms,
// surrogate code points and values above U+10FFFF each become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// Encodes UTF-16 as UTF-8. An unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace TeCore
