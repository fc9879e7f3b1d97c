/*
 * Turns texts into forms that fit on one line and reads such lines back. escape() marks the bytes
 * its role would misread; parse_line() trims, picks the kind of line by its first byte and splits
 * it at the first unescaped ']' or '='. Splitting and trimming work on the still escaped text and
 * unescape() runs last, so escaped blanks and separators come through as data.
 */
#include "settings/ini_syntax.h"

#include "util/text_scan.h"

namespace TeCore::IniSyntax {
namespace {

std::string_view trim_left(std::string_view text) {
  return Util::trim_left(text, [](char c) { return is_blank(static_cast<unsigned char>(c)); });
}

std::string_view trim_right(std::string_view text) {
  return Util::trim_right(text, [](char c) { return is_blank(static_cast<unsigned char>(c)); });
}

// Index of the first `wanted` that is not escaped, or npos.
size_t find_unescaped(std::string_view text, char wanted, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Steps over the escaped byte, a second backslash included: in "a\=b=c" the match is index
      // 4, giving key "a=b" and value "c".
      ++i;
      continue;
    }
    if (text[i] == wanted) return i;
  }
  return std::string_view::npos;
}

// Bytes that are syntax for this role wherever they stand.
bool is_special(char c, Role role) {
  switch (role) {
    case Role::section:
      return c == ']';
    case Role::key:
      return c == '=';
    // The first unescaped '=' has already ended the key, so later ones belong to the value.
    case Role::value:
      return false;
  }
  return false;
}

// A key's first byte must not open a header or a comment.
bool is_special_first(char c, Role role) { return role == Role::key && (c == '[' || c == '#' || c == ';'); }

const char* fixed_escape(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\0':
      return "\\0";
  }
  return nullptr;
}

void append_escaped(std::string& out, std::string_view text, size_t i, Role role) {
  const char c = text[i];
  if (const char* escaped = fixed_escape(c)) {
    out.append(escaped);
    return;
  }
  // The reader trims blanks around the data, so blanks at the ends are escaped.
  if (c == ' ' && (i == 0 || i + 1 == text.size())) {
    out.append("\\s");
    return;
  }
  if (is_special(c, role) || (i == 0 && is_special_first(c, role))) out.push_back('\\');
  out.push_back(c);
}

// Must mirror fixed_escape() and the "\s" of append_escaped(). Other bytes stand for themselves,
// which covers the backslash and the syntax bytes.
char unescaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '0':
      return '\0';
    case 's':
      return ' ';
  }
  return c;
}

Line header_line(std::string_view line) {
  // Starts past the '['. What follows the ']' is ignored, so "[a] x" opens section "a".
  const size_t close = find_unescaped(line, ']', 1);
  if (close == std::string_view::npos) return {Line::Kind::bad, {}, {}};
  return {Line::Kind::section, unescape(trim_right(trim_left(line.substr(1, close - 1)))), {}};
}

Line entry_line(std::string_view line) {
  const size_t equals = find_unescaped(line, '=');
  if (equals == std::string_view::npos) return {Line::Kind::bad, {}, {}};
  return {Line::Kind::entry, unescape(trim_right(line.substr(0, equals))),
          unescape(trim_left(line.substr(equals + 1)))};
}

}  // namespace

std::string escape(std::string_view text, Role role) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) append_escaped(out, text, i, role);
  return out;
}

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    out.push_back(unescaped(text[++i]));
  }
  return out;
}

Line parse_line(std::string_view line) {
  // Dropped before trimming, because is_blank() does not count '\r' and blanks in front of it
  // would stay in the value.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trim_right(trim_left(line));
  if (line.empty() || line.front() == '#' || line.front() == ';') return {};
  if (line.front() == '[') return header_line(line);
  return entry_line(line);
}

}  // namespace TeCore::IniSyntax
