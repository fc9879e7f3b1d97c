/*
 * Expands printf-like patterns from typed arguments, working in UTF-16 for both overloads.
 * format_units copies literal text, lets parse_spec read each conversion, then renders and pads
 * the next argument. The argument's own type decides how it is read, so a wrong conversion letter
 * or length modifier cannot misread memory. The narrow overload takes its pattern as UTF-8 and
 * converts the finished text back.
 */
#include "tecore/util/format.h"

#include <charconv>

#include "tecore/util/utf.h"

namespace TeCore {
namespace {

struct Spec {
  bool left = false;
  bool zero = false;
  size_t width = 0;
  char conversion = 0;
};

bool is_length_modifier(char32_t c) { return c == 'h' || c == 'l' || c == 'z' || c == 'j'; }

// Reads a conversion spec after the '%' at pattern[start]; returns the index
// just past it, or 0 when no known conversion starts there.
template <typename Char>
size_t parse_spec(std::basic_string_view<Char> pattern, size_t start, Spec& spec) {
  // For "%05d" at index 0 the '0' is taken as a flag, the width becomes 5 and the result is 4. A
  // real end is at least start + 2, which leaves 0 free to mean failure.
  size_t i = start + 1;
  for (; i < pattern.size() && (pattern[i] == '-' || pattern[i] == '0'); ++i) {
    if (pattern[i] == '-')
      spec.left = true;
    else
      spec.zero = true;
  }
  for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i) {
    spec.width = spec.width * 10 + static_cast<size_t>(pattern[i] - '0');
    // Checked after each digit, so the width cannot overflow however many digits follow.
    if (spec.width > 4096) return 0;  // a width this large is no real template
  }
  while (i < pattern.size() && is_length_modifier(pattern[i])) ++i;
  if (i >= pattern.size()) return 0;
  switch (pattern[i]) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 's':
    case 'S':
    case 'c':
      spec.conversion = static_cast<char>(pattern[i]);
      return i + 1;
    default:
      return 0;
  }
}

std::u16string number_text(const FormatArg::Value& value, char conversion) {
  char buffer[32];
  const int base = (conversion == 'x' || conversion == 'X') ? 16 : 10;
  std::to_chars_result result{};
  if (const auto* s = std::get_if<int64_t>(&value)) {
    // A negative value that fits 32 bits is shown as a 32-bit pattern, so -1 with 'x' gives
    // ffffffff; one below INT32_MIN keeps 64 bits.
    if (base == 16 || conversion == 'u')
      result = std::to_chars(buffer, buffer + sizeof buffer,
                             static_cast<uint64_t>(*s) & (*s < 0 && *s >= INT32_MIN ? 0xFFFFFFFFull : ~0ull),
                             base);
    else
      result = std::to_chars(buffer, buffer + sizeof buffer, *s, base);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, std::get<uint64_t>(value), base);
  }
  std::u16string out(buffer, result.ptr);
  if (conversion == 'X')
    for (auto& c : out)
      if (c >= 'a' && c <= 'f') c = static_cast<char16_t>(c - 'a' + 'A');
  return out;
}

// Renders one argument for a conversion as UTF-16; any value fits any
// conversion, so a mismatched template still gives readable output.
std::u16string render(const FormatArg::Value& value, const Spec& spec) {
  // Text arguments ignore the conversion letter, and narrow ones are taken as UTF-8.
  if (const auto* n = std::get_if<std::string_view>(&value)) return utf8_to_utf16(*n);
  if (const auto* w = std::get_if<std::u16string_view>(&value)) return std::u16string(*w);
  if (spec.conversion == 'c') {
    const uint64_t unit = std::holds_alternative<int64_t>(value)
                              ? static_cast<uint64_t>(std::get<int64_t>(value))
                              : std::get<uint64_t>(value);
    // The value is cut to one UTF-16 unit, so a code point above 0xFFFF does not survive.
    return std::u16string(1, static_cast<char16_t>(unit));
  }
  return number_text(value, spec.conversion);
}

// Width counts UTF-16 units and never shortens the text. A '-' flag overrides '0'.
void pad(std::u16string& text, const Spec& spec) {
  if (text.size() >= spec.width) return;
  const size_t count = spec.width - text.size();
  const bool numeric = spec.conversion != 's' && spec.conversion != 'S' && spec.conversion != 'c';
  if (spec.left) {
    text.append(count, u' ');
  } else if (spec.zero && numeric) {
    // Zeros go behind the sign: -42 with "%05d" becomes -0042.
    const size_t sign = (!text.empty() && text[0] == u'-') ? 1 : 0;
    text.insert(sign, count, u'0');
  } else {
    text.insert(0, count, u' ');
  }
}

template <typename Char>
std::u16string format_units(std::basic_string_view<Char> pattern, std::initializer_list<FormatArg> args,
                            std::u16string (*widen)(std::basic_string_view<Char>)) {
  std::u16string out;
  auto next = args.begin();
  // The text from literal_start to i is still to be copied, so each branch that handles a '%' must
  // move both. Cuts fall beside ASCII characters, so widen never gets half of a UTF-8 sequence.
  size_t literal_start = 0;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '%') {
      ++i;
      continue;
    }
    out += widen(pattern.substr(literal_start, i - literal_start));
    // "%%" uses up no argument.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out.push_back(u'%');
      i += 2;
      literal_start = i;
      continue;
    }
    Spec spec;
    const size_t end = parse_spec(pattern, i, spec);
    if (end == 0 || next == args.end()) {
      // Unknown or unfed conversions stay in the text as written.
      literal_start = i;
      // An unknown conversion gives up just its '%' and scanning goes on behind it; an unfed one
      // is copied whole. Neither advances next.
      i = end == 0 ? i + 1 : end;
      out += widen(pattern.substr(literal_start, i - literal_start));
      literal_start = i;
      continue;
    }
    std::u16string text = render(next->value(), spec);
    ++next;
    pad(text, spec);
    out += text;
    i = end;
    literal_start = i;
  }
  out += widen(pattern.substr(literal_start));
  return out;
}

std::u16string widen_utf8(std::string_view text) { return utf8_to_utf16(text); }
std::u16string keep_utf16(std::u16string_view text) { return std::u16string(text); }

}  // namespace

std::string format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  return utf16_to_utf8(format_units<char>(pattern, args, &widen_utf8));
}

std::u16string format(std::u16string_view pattern, std::initializer_list<FormatArg> args) {
  return format_units<char16_t>(pattern, args, &keep_utf16);
}

}  // namespace TeCore
