/*
 * Writes and reads the Exec line of a desktop entry. exec_value quotes the program and doubles
 * '%', then applies the string escapes; exec_arguments undoes this in reverse: string escapes,
 * then quotes, then "%%". The order matters because both layers use the backslash. value_of
 * returns a value with its escapes still in place, ready for exec_arguments.
 */
#include "platform/desktop_entry.h"

#include <algorithm>

#include "util/text_scan.h"

namespace TeCore::Platform::DesktopEntry {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks at both ends, and a carriage return at the end of a line too.
std::string_view trim(std::string_view text) {
  return Util::trim_right(Util::trim_left(text, is_blank), [](char c) { return is_blank(c) || c == '\r'; });
}

// Inside double quotes these four must be escaped by a backslash.
bool needs_quote_escape(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

std::string string_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

std::string string_unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept; an unknown escape such as
    // "\q" keeps both its characters.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    if (c == 's')
      out.push_back(' ');
    else if (c == 'n')
      out.push_back('\n');
    else if (c == 't')
      out.push_back('\t');
    else if (c == 'r')
      out.push_back('\r');
    else if (c == '\\')
      out.push_back('\\');
    else
      out.append({'\\', c});
  }
  return out;
}

std::string percent_unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    // Skips the second sign of a pair: "100%%" becomes "100%". A single '%' passes through
    // unchanged.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return out;
}

// Reads one quoted argument starting after its opening quote; false when it never closes.
bool read_quoted(std::string_view command, size_t& i, std::string& argument) {
  // The index is the caller's own, and on success it is left just past the closing quote, where
  // the next argument may begin.
  for (; i < command.size(); ++i) {
    if (command[i] == '"') {
      ++i;
      return true;
    }
    // Just the four escapable characters lose their backslash; before any other character it is
    // part of the argument.
    if (command[i] == '\\' && i + 1 < command.size() && needs_quote_escape(command[i + 1])) ++i;
    argument.push_back(command[i]);
  }
  return false;
}

}  // namespace

std::string exec_value(std::string_view program) {
  std::string quoted = "\"";
  for (char c : program) {
    // A backslash in the path is doubled here and again by string_escaped, so one becomes four in
    // the file; '$' becomes two backslashes and '$'.
    if (needs_quote_escape(c)) quoted.push_back('\\');
    quoted.push_back(c);
    if (c == '%') quoted.push_back('%');
  }
  quoted.push_back('"');
  return string_escaped(quoted);
}

std::optional<std::vector<std::string>> exec_arguments(std::string_view value) {
  const std::string command = string_unescaped(value);
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (command[i] == '"') {
      // The increment steps over the opening quote, which read_quoted expects to be behind it.
      if (!read_quoted(command, ++i, argument)) return std::nullopt;
    } else {
      for (; i < command.size() && command[i] != ' '; ++i) argument.push_back(command[i]);
    }
    arguments.push_back(percent_unescaped(argument));
  }
  return arguments;
}

std::optional<std::string> value_of(std::string_view text, std::string_view key) {
  bool in_main_group = false;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = trim(text.substr(0, end));
    // A last line without a newline has its end at the text's size; the limit keeps remove_prefix
    // from going one past it.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with('[')) {
      // Any other group header switches matching off again, so a key of the same name in another
      // group is not taken.
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_main_group || equals == std::string_view::npos) continue;
    // The first match wins, and the line is split at its first '=', so "Exec=a=b" gives "a=b".
    if (trim(line.substr(0, equals)) == key) return std::string(trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace TeCore::Platform::DesktopEntry
