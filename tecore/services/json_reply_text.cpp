#include "services/json_reply_text.h"

#include "services/json_readers.h"

namespace TeCore::Svc {
namespace detail {
namespace {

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

// Where the UTF-8 goes. The text is walked twice: once with a counting sink
// to learn the exact length, then with a writing sink into a buffer of that
// length, so that the hot loop does no bounds checks or reallocations and no
// buffer is sized (and zero-filled) for the worst case: a contacts page is
// megabytes long, and six bytes per unit for it were tens of megabytes.
class utf8_counter {
 public:
  void put(char) { ++count_; }
  void put(const char16_t*, std::size_t count) { count_ += count; }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

class utf8_filler {
 public:
  explicit utf8_filler(char* at) : at_(at) {}
  void put(char byte) { *at_++ = byte; }
  void put(const char16_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) *at_++ = static_cast<char>(from[i]);
  }

 private:
  char* at_;
};

template <class Sink>
class utf8_writer {
 public:
  explicit utf8_writer(Sink& sink) : sink_(sink) {}

  void unit(char32_t point) {
    if (point < 0x80) {
      sink_.put(static_cast<char>(point));
    } else if (point < 0x800) {
      sink_.put(static_cast<char>(0xC0 | (point >> 6)));
      sink_.put(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      sink_.put(static_cast<char>(0xE0 | (point >> 12)));
      sink_.put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      sink_.put(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      sink_.put(static_cast<char>(0xF0 | (point >> 18)));
      sink_.put(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      sink_.put(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      sink_.put(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }

  // "\uXXXX" for `unit`.
  void escape(char16_t unit) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    sink_.put('\\');
    sink_.put('u');
    for (int shift = 12; shift >= 0; shift -= 4) sink_.put(kHexDigits[(unit >> shift) & 0xF]);
  }

  // ASCII units copied as they are (escape text the parser reads itself).
  void ascii(const char16_t* from, std::size_t count) { sink_.put(from, count); }

 private:
  Sink& sink_;
};

// A raw unit outside an escape: a surrogate pair becomes one code point, an
// unpaired surrogate U+FFFD. Returns the index of the last unit used.
template <class Writer>
std::size_t write_unit(const std::u16string& text, std::size_t at, Writer& out) {
  const char16_t unit = text[at];
  if (is_high_surrogate(unit) && at + 1 < text.size() && is_low_surrogate(text[at + 1])) {
    out.unit(0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00));
    return at + 1;
  }
  out.unit(is_high_surrogate(unit) || is_low_surrogate(unit) ? 0xFFFD : unit);
  return at;
}

// Copies the escape at `at` (a backslash inside a string) and returns the
// index of its last unit. Escapes are taken whole, so the backslash of an
// escaped backslash never starts another escape.
template <class Writer>
std::size_t copy_escape(const std::u16string& text, std::size_t at, bool keep_u_escapes, Writer& out) {
  if (keep_u_escapes && at + 1 < text.size() && text[at + 1] == u'u') {
    // An escaped backslash; the "u" and its digits follow as plain text.
    out.ascii(u"\\\\", 2);
    return at;
  }
  const long unit = escaped_unit(text, at);
  if (unit < 0) {
    // Not a \u escape: the backslash and the unit after it, for the parser.
    out.unit(u'\\');
    if (at + 1 < text.size()) return write_unit(text, at + 1, out);
    return at;
  }
  if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(text, at + 6))) {
    out.ascii(text.data() + at, 12);
    return at + 11;
  }
  // Boost.JSON refuses an unpaired surrogate escape outright, which would lose
  // the whole reply for one odd character; it reads as U+FFFD instead.
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
    out.escape(0xFFFD);
  } else {
    out.ascii(text.data() + at, 6);
  }
  return at + 5;
}

template <class Sink>
void write_parser_text(const std::u16string& reply_text, bool keep_u_escapes, Sink& sink) {
  utf8_writer<Sink> out(sink);
  bool in_string = false;
  for (std::size_t at = 0; at < reply_text.size(); ++at) {
    const char16_t unit = reply_text[at];
    // Most of a reply is printable ASCII that means nothing special.
    if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
      out.ascii(&reply_text[at], 1);
      continue;
    }
    if (!in_string) {
      at = write_unit(reply_text, at, out);
      in_string = unit == u'"';
    } else if (unit == u'"') {
      out.unit(unit);
      in_string = false;
    } else if (unit == u'\\') {
      at = copy_escape(reply_text, at, keep_u_escapes, out);
    } else if (unit < 0x20) {
      // Strict JSON has no raw control characters in strings, but the service
      // writes them; escaped they keep their place (a unit 0 then ends the
      // text where the readers cut it).
      out.escape(unit);
    } else {
      at = write_unit(reply_text, at, out);
    }
  }
}

}  // namespace

std::string parser_text(const std::u16string& reply_text, bool keep_u_escapes) {
  utf8_counter counter;
  write_parser_text(reply_text, keep_u_escapes, counter);
  std::string text(counter.count(), '\0');
  utf8_filler filler(text.data());
  write_parser_text(reply_text, keep_u_escapes, filler);
  return text;
}

}  // namespace detail

bool is_no_data_reply(const std::u16string& reply_text) { return reply_text == u"{\"data\":null}"; }

}  // namespace TeCore::Svc
