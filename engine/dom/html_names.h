#pragma once

#include <string>
#include <string_view>

namespace engine::dom {

// Blanks as markup and style sheets know them.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Names in markup and style sheets match without regard to ASCII case.
std::string ascii_lower(std::string_view text);

// Elements that never have content: no end tag is written for them.
bool is_void_element(std::string_view tag);

// A name that can be written into markup as an attribute name.
bool is_writable_attribute_name(std::string_view name);

}  // namespace engine::dom
