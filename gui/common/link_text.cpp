#include "common/link_text.h"

#include "common/markup_text.h"

namespace TeGui {
namespace {

constexpr std::u16string_view kEmptyMark = u"u0000";

// Letters, digits and _ : # @ % / ; $ ( ) ~ ? . & and the range from '+' to
// '=' (which holds , - . / the digits : ; < =). Escaping comes first, so a
// '<' or a quote never reaches here raw, and "&amp;" stays in the address.
bool address_char(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'+' && c <= u'=')) return true;
  return std::u16string_view(u"_#@%/;$()~?.&").find(c) != std::u16string_view::npos;
}

// The length of the address starting at `at`, 0 when none starts there:
// "http:" or "https:", one or more "//", then address characters.
std::size_t address_length(std::u16string_view text, std::size_t at) {
  std::u16string_view rest = text.substr(at);
  std::size_t scheme = 0;
  if (rest.starts_with(u"https:"))
    scheme = 6;
  else if (rest.starts_with(u"http:"))
    scheme = 5;
  else
    return 0;
  std::size_t end = scheme;
  while (rest.substr(end).starts_with(u"//")) end += 2;
  if (end == scheme) return 0;
  while (end < rest.size() && address_char(rest[end])) ++end;
  return end;
}

}  // namespace

std::u16string linked_markup(std::u16string_view text) {
  const std::u16string escaped = escape_markup(text);
  const std::u16string_view in = escaped;
  std::u16string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    if (in.substr(i).starts_with(kEmptyMark)) {
      i += kEmptyMark.size();
      continue;
    }
    if (std::size_t length = address_length(in, i); length > 0) {
      std::u16string_view address = in.substr(i, length);
      out += u"\n\n<a external href=\"";
      out += address;
      out += u"\">";
      out += address;
      out += u"</a>";
      i += length;
      continue;
    }
    out += in[i++];
  }
  return out;
}

}  // namespace TeGui
