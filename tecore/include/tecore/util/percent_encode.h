#pragma once
// Query-string values: every value that goes into a query page's URL passes
// through here, so that no text (a session, a number, a keyword) can end the
// request line, add a key or cut the query short.

#include <string>
#include <string_view>

namespace TeCore {

// Percent-encodes the bytes of `utf8`: ASCII letters, digits and "-._~" stay
// as they are, every other byte becomes "%XX" (upper-case hexadecimal).
std::string percent_encode(std::string_view utf8);

// The same for wide text, encoded as UTF-8 first (an unpaired surrogate
// becomes U+FFFD).
std::string percent_encode(std::u16string_view text);

}  // namespace TeCore
