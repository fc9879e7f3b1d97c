#pragma once

// UTF-8 <-> UTF-16 for the simulator's model (malformed input becomes U+FFFD).

#include <string>
#include <string_view>

namespace kilvo::dev::model {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace kilvo::dev::model
