#pragma once
// Text from the network, the phone or the user becomes markup only through
// here, so that it shows as written and cannot open an element or leave an
// attribute value.

#include <string>
#include <string_view>

namespace TeGui {

// "&", "<", ">" and both quotes as character references: the page dialect
// takes attribute values in double and in single quotes.
std::u16string escape_markup(std::u16string_view text);

}  // namespace TeGui
