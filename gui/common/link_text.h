#pragma once
// Message texts as markup for lists and conversations: the text is escaped,
// every literal "u0000" (a phone's mark for an empty field) is removed, and
// every web address becomes a link of its own paragraph: two line feeds,
// then <a external href="ADDRESS">ADDRESS</a>. Only "http://" and
// "https://" addresses (scheme in small letters) become links; any other
// scheme or the backslash form stays text, so that a message cannot hand
// the desktop a file or a program to open.

#include <string>
#include <string_view>

namespace TeGui {

std::u16string linked_markup(std::u16string_view text);

}  // namespace TeGui
