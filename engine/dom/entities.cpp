/*
 * Converts between text with character references and plain text in UTF-8. Decoding tries to read
 * a reference at each '&' and copies the '&' as it is when there is none, so malformed input
 * passes through unchanged. Escaping goes the other way, for text that is written back as markup.
 */
#include "dom/entities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "dom/entity_table.h"

namespace engine::dom {
namespace {

// Holds up to two characters, as some names stand for a pair; `second` is 0 when there is one.
struct Reference {
  char32_t first = 0;
  char32_t second = 0;
  std::size_t length = 0;  // up to and including ';'; 0 when it is not a reference
};

// A binary search, so the table must stay sorted by name in byte order. Upper and lower case count
// as different.
Reference named(std::string_view body, std::size_t length) {
  auto it = std::lower_bound(kNamedEntities.begin(), kNamedEntities.end(), body,
                             [](const NamedEntity& e, std::string_view n) { return e.name < n; });
  if (it == kNamedEntities.end() || it->name != body) return {};
  return {it->first, it->second, length};
}

// Reads one reference after its '&'.
Reference read_reference(std::string_view rest) {
  // Only the next few characters can hold a reference; looking further
  // would rescan the rest of the text for every '&'.
  constexpr std::size_t kLongest = kLongestEntityName;
  // One more than the longest name leaves room for the ';'. For "amp; x" it is found at 3 and the
  // length becomes 4. A ';' right after the '&' is no reference.
  auto semi = rest.substr(0, kLongest + 1).find(';');
  if (semi == std::string_view::npos || semi == 0) return {};
  std::string_view body = rest.substr(0, semi);
  if (body[0] == '#') {
    bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    // `strtoul` needs a terminated string, which a view into the text is not. "#x41" leaves "41",
    // read as hex 65, the letter A.
    std::string digits(body.substr(hex ? 2 : 1));
    if (digits.empty()) return {};
    char* end = nullptr;
    unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // Anything left after the digits makes it no reference. On overflow `strtoul` returns its
    // largest value, which the upper limit catches.
    if (*end != '\0' || value == 0 || value > 0x10FFFF) return {};
    // A lone surrogate has no UTF-8 form; the GUI's UTF-16 conversion would choke on it.
    if (value >= 0xD800 && value <= 0xDFFF) value = 0xFFFD;
    return {static_cast<char32_t>(value), 0, semi + 1};
  }
  return named(body, semi + 1);
}

}  // namespace

// Writes one to four bytes by the size of `cp`: 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC. `cp`
// must be at most 0x10FFFF, as there is no check here.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string decode_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    Reference reference = read_reference(text.substr(i + 1));
    if (reference.length == 0) {
      out += '&';
      continue;
    }
    append_utf8(out, reference.first);
    if (reference.second != 0) append_utf8(out, reference.second);
    // Lands on the ';', which the loop then steps past. Decoded characters are not read again, so
    // "&amp;lt;" gives "&lt;" and not "<".
    i += reference.length;
  }
  return out;
}

// Double quotes are escaped for attributes alone and single quotes are left as they are, so an
// attribute value has to be written between double quotes.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      default:
        out += c;
    }
  }
}

}  // namespace engine::dom
