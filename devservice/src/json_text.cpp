/*
 * Appends JSON pieces to one growing UTF-16 string. The public writers return the object itself so
 * that calls chain; brackets, keys and the balance between them are up to the caller.
 */
#include "json_text.h"

namespace kilvo::dev {

// Takes the four hex digits from the highest down: 0x001F, shifted by 12, 8, 4 and 0, gives the
// digits 0, 0, 1, f.
void JsonText::escape(char16_t unit) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out_ += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out_.push_back(kHex[(unit >> shift) & 0xF]);
}

JsonText& JsonText::text(std::u16string_view value) {
  out_.push_back(u'"');
  for (const char16_t unit : value) {
    if (unit == u'"' || unit == u'\\') {
      out_.push_back(u'\\');
      out_.push_back(unit);
    } else if (unit == u'\n') {
      out_ += u"\\n";
    } else if (unit == u'\r') {
      out_ += u"\\r";
    } else if (unit == u'\t') {
      out_ += u"\\t";
    } else if (unit < 0x20) {
      escape(unit);
    } else {
      out_.push_back(unit);
    }
  }
  out_.push_back(u'"');
  return *this;
}

JsonText& JsonText::escaped_units(std::u16string_view value) {
  out_.push_back(u'"');
  for (const char16_t unit : value) escape(unit);
  out_.push_back(u'"');
  return *this;
}

JsonText& JsonText::number(std::int64_t value) {
  for (const char c : std::to_string(value)) out_.push_back(static_cast<char16_t>(c));
  return *this;
}

// Goes out unescaped, so a quote in `markup` is read as JSON syntax.
JsonText& JsonText::raw(std::u16string_view markup) {
  out_ += markup;
  return *this;
}

JsonText& JsonText::separator(bool first) {
  if (!first) out_.push_back(u',');
  return *this;
}

}  // namespace kilvo::dev
