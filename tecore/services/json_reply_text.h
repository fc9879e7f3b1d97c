#pragma once
// The reply text as Boost.JSON is handed it (internal to the JSON readers).

#include <cstddef>
#include <string>
#include <string_view>

namespace TeCore::Svc::detail {

// UTF-8 for the parser, made piece by piece from the reply's UTF-16LE bytes
// (an odd last byte dropped), so that no copy of a whole page is ever held:
// what the service sends but strict JSON refuses is made readable: a control
// unit written raw inside a string (a unit 0 among them) becomes its "\u00XX"
// escape, and an escape of an unpaired surrogate becomes "\ufffd"; a raw
// unpaired surrogate becomes U+FFFD. Everything else is passed on unchanged
// for the parser to judge. With `keep_u_escapes` the backslash of every "\u"
// escape inside a string is doubled instead, so that the escape reaches the
// reader as literal text (the contacts page).
class parser_text_source {
 public:
  // The most one step writes (a pair of escapes, twelve bytes), and so the
  // least room a piece may be given.
  static constexpr std::size_t kMinRoom = 12;

  parser_text_source(std::string_view utf16le_bytes, bool keep_u_escapes);
  // A text in memory, read as the same units.
  parser_text_source(std::u16string_view text, bool keep_u_escapes);

  bool at_end() const { return at_ >= count_; }
  // Writes the next piece into `out`, at most `room` bytes (kMinRoom or
  // more), and returns how many it wrote; 0 only at the end.
  std::size_t next(char* out, std::size_t room);

 private:
  // Defined here so that it is inlined into the loop over every unit.
  char16_t unit(std::size_t at) const {
    return static_cast<char16_t>(bytes_[2 * at] | (bytes_[2 * at + 1] << 8));
  }
  char* write_unit(char* out);
  char* copy_escape(char* out);

  const unsigned char* bytes_;
  std::size_t count_;
  std::size_t at_ = 0;
  bool in_string_ = false;
  bool keep_u_escapes_;
};

// Feeds the whole text, piece by piece, to `write(const char*, size)`, which
// returns false to stop; true when every piece was taken.
template <class Write>
bool feed_parser_text(parser_text_source& source, Write&& write) {
  char piece[16 * 1024];
  while (!source.at_end()) {
    const std::size_t size = source.next(piece, sizeof piece);
    if (!write(static_cast<const char*>(piece), size)) return false;
  }
  return true;
}

}  // namespace TeCore::Svc::detail
