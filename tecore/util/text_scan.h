#pragma once
// Small pieces the readers of the wire and file formats share: the value of a
// hexadecimal digit, ASCII case folding and the trimming of blanks. Each format says which
// characters count as blank, so trimming takes that as a predicate.

#include <string_view>

namespace TeCore::Util {

// 0..15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for anything else. Takes any
// character type (or a stream's int_type), compared by value.
template <class Char>
constexpr int hex_digit_value(Char c) {
  if (c >= Char('0') && c <= Char('9')) return static_cast<int>(c - Char('0'));
  if (c >= Char('a') && c <= Char('f')) return static_cast<int>(c - Char('a')) + 10;
  if (c >= Char('A') && c <= Char('F')) return static_cast<int>(c - Char('A')) + 10;
  return -1;
}

// Header names and similar ASCII tokens compare without regard to case.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

template <class Char, class Blank>
std::basic_string_view<Char> trim_left(std::basic_string_view<Char> text, Blank is_blank) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

template <class Char, class Blank>
std::basic_string_view<Char> trim_right(std::basic_string_view<Char> text, Blank is_blank) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

template <class Char, class Blank>
std::basic_string_view<Char> trim(std::basic_string_view<Char> text, Blank is_blank) {
  return trim_right(trim_left(text, is_blank), is_blank);
}

}  // namespace TeCore::Util
