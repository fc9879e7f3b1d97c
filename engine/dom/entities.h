#pragma once

#include <string>
#include <string_view>

namespace engine::dom {

// Replaces character references (&amp; &#169; &#xA9; and every
// named one of HTML) by their UTF-8 text; an unknown or broken reference stays as written.
std::string decode_entities(std::string_view text);

// Escapes text for markup: & < > always, and " as well inside attributes.
void append_escaped(std::string& out, std::string_view text, bool attribute);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace engine::dom
