#pragma once
// Line syntax of IniFile (see tecore/settings/ini_file.h): escaping of texts
// and reading of one line.

#include <string>
#include <string_view>

namespace TeCore::IniSyntax {

// What a text is on its line; each role escapes what would be read as syntax there.
enum class Role { section, key, value };

// The blanks the reader trims around section names, keys and values. Whoever
// trims a text before it is stored (the history's account names) trims these
// and no others, so that a text comes back from the file as it went in.
constexpr bool is_blank(char32_t c) { return c == U' ' || c == U'\t'; }

std::string escape(std::string_view text, Role role);
// Reverses escape(); an unknown escape gives the escaped byte, a lone
// backslash at the end stays a backslash.
std::string unescape(std::string_view text);

struct Line {
  enum class Kind { blank, section, entry, bad };
  Kind kind = Kind::blank;
  std::string name;  // section name or key
  std::string value;
};

// Reads one line without its '\n'; a trailing '\r' is dropped. Blank lines and
// comments give Kind::blank, lines that are neither a header nor key=value give
// Kind::bad.
Line parse_line(std::string_view line);

}  // namespace TeCore::IniSyntax
