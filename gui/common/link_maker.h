#pragma once
// Web addresses in a message body become links. The text must already be
// escaped markup; every literal "u0000" (a phone's stand-in for NUL) goes,
// and each http or https address becomes two line feeds and an `external`
// link whose href and text are the address. No other scheme becomes a link:
// the desktop would open `file:` or `telnet:` text from any sender.

#include <string>
#include <string_view>

namespace TeGui {

std::u16string make_links(std::u16string_view escaped_text);

}  // namespace TeGui
