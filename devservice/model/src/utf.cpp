/*
 * Converts text between UTF-8 and UTF-16, putting U+FFFD where the input is malformed instead of
 * reporting an error. Both directions go through single code points: next_code_point decodes one
 * for utf8_to_utf16, and append_utf8 encodes one for utf16_to_utf8. No state outlives a call.
 */
#include "devservice/model/utf.h"

namespace kilvo::dev::model {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at `at`, which moves past it; a malformed sequence
// gives U+FFFD and moves one byte.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t point = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, point = lead & 0x07;
  } else {
    return kReplacement;
  }
  // The byte after the lead, where reading resumes if the sequence is bad: E4 BD 41 gives U+FFFD
  // for E4, another for BD, which cannot be a lead, and then "A".
  const std::size_t start = at;
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      at = start;
      return kReplacement;
    }
    point = (point << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  // Indexed by extra: the smallest value that needs so many continuation bytes. C0 80 decodes to
  // 0, below 0x80, and is refused as overlong.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    at = start;
    return kReplacement;
  }
  return point;
}

void append_utf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // One unit per byte is enough room, since a four-byte sequence becomes two units.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t point = next_code_point(text, at);
    if (point < 0x10000) {
      out.push_back(static_cast<char16_t>(point));
    } else {
      // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
      // give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t point = text[at];
    const bool high = point >= 0xD800 && point <= 0xDBFF;
    if (high && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
      // ++at consumes the low half as well, so the loop does not meet it again as a lone
      // surrogate.
      point = 0x10000 + ((point - 0xD800) << 10) + (text[++at] - 0xDC00);
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = kReplacement;
    }
    append_utf8(out, point);
  }
  return out;
}

}  // namespace kilvo::dev::model
