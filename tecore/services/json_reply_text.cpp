#include "services/json_reply_text.h"

#include <bit>

#include "services/json_readers.h"

namespace TeCore::Svc {
namespace detail {
namespace {

// A text in memory is read through its bytes as UTF-16LE, like a reply body.
static_assert(std::endian::native == std::endian::little, "UTF-16 text in memory is read as UTF-16LE");

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int hex_digit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

char* put_utf8(char32_t point, char* out) {
  if (point < 0x80) {
    *out++ = static_cast<char>(point);
  } else if (point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (point >> 6));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (point >> 12));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (point >> 18));
    *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

// "\uXXXX" for `unit`.
char* put_escape(char16_t unit, char* out) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  *out++ = '\\';
  *out++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(unit >> shift) & 0xF];
  return out;
}

}  // namespace

parser_text_source::parser_text_source(std::string_view utf16le_bytes, bool keep_u_escapes)
    : bytes_(reinterpret_cast<const unsigned char*>(utf16le_bytes.data())),
      count_(utf16le_bytes.size() / 2),
      keep_u_escapes_(keep_u_escapes) {}

parser_text_source::parser_text_source(std::u16string_view text, bool keep_u_escapes)
    : bytes_(reinterpret_cast<const unsigned char*>(text.data())),
      count_(text.size()),
      keep_u_escapes_(keep_u_escapes) {}

std::size_t parser_text_source::next(char* const out, std::size_t room) {
  char* at = out;
  char* const last_step = out + room - kMinRoom;
  while (at_ < count_ && at <= last_step) {
    const char16_t unit = this->unit(at_);
    // Most of a reply is printable ASCII that means nothing special.
    if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
      *at++ = static_cast<char>(unit);
      ++at_;
    } else if (!in_string_) {
      at = write_unit(at);
      in_string_ = unit == u'"';
    } else if (unit == u'"') {
      *at++ = '"';
      ++at_;
      in_string_ = false;
    } else if (unit == u'\\') {
      at = copy_escape(at);
    } else if (unit < 0x20) {
      // Strict JSON has no raw control characters in strings, but the service
      // writes them; escaped they keep their place (a unit 0 then ends the
      // text where the readers cut it).
      at = put_escape(unit, at);
      ++at_;
    } else {
      at = write_unit(at);
    }
  }
  return static_cast<std::size_t>(at - out);
}

// A raw unit outside an escape: a surrogate pair becomes one code point, an
// unpaired surrogate U+FFFD.
char* parser_text_source::write_unit(char* out) {
  const char16_t first = unit(at_++);
  if (is_high_surrogate(first) && at_ < count_ && is_low_surrogate(unit(at_))) {
    return put_utf8(0x10000 + ((first - 0xD800) << 10) + (unit(at_++) - 0xDC00), out);
  }
  return put_utf8(is_high_surrogate(first) || is_low_surrogate(first) ? 0xFFFD : first, out);
}

// Copies the escape that starts at the backslash under the cursor. Escapes
// are taken whole, so the backslash of an escaped backslash never starts
// another escape.
char* parser_text_source::copy_escape(char* out) {
  const std::size_t start = at_;
  // The unit a "\uXXXX" escape at `from` names, or -1 when there is none.
  const auto escaped_unit = [this](std::size_t from) -> long {
    if (from + 6 > count_ || unit(from) != u'\\' || unit(from + 1) != u'u') return -1;
    long value = 0;
    for (std::size_t i = from + 2; i < from + 6; ++i) {
      const int digit = hex_digit(unit(i));
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  if (keep_u_escapes_ && start + 1 < count_ && unit(start + 1) == u'u') {
    // An escaped backslash; the "u" and its digits follow as plain text.
    *out++ = '\\';
    *out++ = '\\';
    ++at_;
    return out;
  }
  const long escaped = escaped_unit(start);
  if (escaped < 0) {
    // Not a \u escape: the backslash and the unit after it, for the parser.
    *out++ = '\\';
    ++at_;
    return at_ < count_ ? write_unit(out) : out;
  }
  if (is_high_surrogate(escaped) && is_low_surrogate(escaped_unit(start + 6))) {
    for (std::size_t i = start; i < start + 12; ++i) *out++ = static_cast<char>(unit(i));
    at_ = start + 12;
    return out;
  }
  // Boost.JSON refuses an unpaired surrogate escape outright, which would lose
  // the whole reply for one odd character; it reads as U+FFFD instead.
  if (is_high_surrogate(escaped) || is_low_surrogate(escaped)) {
    out = put_escape(0xFFFD, out);
  } else {
    for (std::size_t i = start; i < start + 6; ++i) *out++ = static_cast<char>(unit(i));
  }
  at_ = start + 6;
  return out;
}

}  // namespace detail

bool is_no_data_reply(const std::u16string& reply_text) { return reply_text == u"{\"data\":null}"; }

}  // namespace TeCore::Svc
