#include "services/json_reply_text.h"

#include "services/json_readers.h"
#include "tecore/util/utf.h"

namespace TeCore::Svc {
namespace detail {
namespace {

constexpr char16_t kHex[] = u"0123456789abcdef";

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int hex_digit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// The unit a "\uXXXX" escape at `at` names, or -1 when there is none there.
long escaped_unit(const std::u16string& text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != u'\\' || text[at + 1] != u'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

void append_escape(std::u16string& out, char16_t unit) {
  out += u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

// Copies the escape at `at` (a backslash inside a string) and returns the
// index of its last unit.
std::size_t copy_escape(const std::u16string& text, std::size_t at, std::u16string& out) {
  const long unit = escaped_unit(text, at);
  if (unit < 0) {
    // Not a \u escape: the backslash and the unit after it, for the parser.
    out.push_back(text[at]);
    if (at + 1 < text.size()) out.push_back(text[at + 1]);
    return at + 1;
  }
  if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(text, at + 6))) {
    out.append(text, at, 12);
    return at + 11;
  }
  // Boost.JSON refuses an unpaired surrogate escape outright, which would lose
  // the whole reply for one odd character; it reads as U+FFFD instead.
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
    append_escape(out, 0xFFFD);
  } else {
    out.append(text, at, 6);
  }
  return at + 5;
}

}  // namespace

std::string parser_text(const std::u16string& reply_text) {
  std::u16string out;
  out.reserve(reply_text.size() + reply_text.size() / 8);
  bool in_string = false;
  for (std::size_t at = 0; at < reply_text.size(); ++at) {
    const char16_t unit = reply_text[at];
    if (!in_string) {
      out.push_back(unit);
      in_string = unit == u'"';
    } else if (unit == u'"') {
      out.push_back(unit);
      in_string = false;
    } else if (unit == u'\\') {
      at = copy_escape(reply_text, at, out);
    } else if (unit < 0x20) {
      // Strict JSON has no raw control characters in strings, but the service
      // writes them; escaped they keep their place (a unit 0 then ends the
      // text where the readers cut it).
      append_escape(out, unit);
    } else {
      out.push_back(unit);
    }
  }
  return utf16_to_utf8(out);
}

}  // namespace detail

std::u16string keep_u_escapes(const std::u16string& reply_text) {
  std::u16string out;
  out.reserve(reply_text.size() + reply_text.size() / 8);
  std::size_t backslashes = 0;  // the run of backslashes just before `at`
  for (const char16_t unit : reply_text) {
    // After an odd run the last backslash starts an escape; after an even run
    // the backslashes escape each other and a "u" is plain text.
    if (unit == u'u' && backslashes % 2 == 1) out.push_back(u'\\');
    out.push_back(unit);
    backslashes = unit == u'\\' ? backslashes + 1 : 0;
  }
  return out;
}

bool is_no_data_reply(const std::u16string& reply_text) { return reply_text == u"{\"data\":null}"; }

}  // namespace TeCore::Svc
