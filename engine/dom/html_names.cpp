#include "dom/html_names.h"

#include <algorithm>
#include <array>

namespace engine::dom {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_void_element(std::string_view tag) {
  static constexpr std::array<std::string_view, 14> kVoid{"area",  "base",   "br",    "col",  "embed",
                                                          "hr",    "img",    "input", "link", "meta",
                                                          "param", "source", "track", "wbr"};
  return std::find(kVoid.begin(), kVoid.end(), tag) != kVoid.end();
}

// The characters an attribute name may not hold in markup; code may set any
// name, but writing one of these out would start new markup.
bool is_writable_attribute_name(std::string_view name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || is_space(c) || c == '"' || c == '\'' || c == '>' || c == '<' ||
           c == '/' || c == '=';
  });
}

}  // namespace engine::dom
