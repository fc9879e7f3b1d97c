#pragma once
// Matching a typed query against the pinyin of a name.

#include <cstdint>
#include <string_view>
#include <vector>

namespace TeCore {

// An object keeps scratch buffers between calls so that a scan over a whole
// contact list allocates once; use one object per thread.
class PinYinUtil {
 public:
  // Whether `query` matches `pinyin`, the name's syllables separated by single
  // blanks. Blanks in the query are skipped. The first letter must start the
  // pinyin or a syllable; each next letter must come later in the same
  // syllable as the previous one or start a later syllable. Units are compared
  // exactly (no case folding). An empty query matches anything; any other
  // query fails against an empty pinyin.
  //
  // Example, against "zhang san": "zs", "zg", "zhs" and "s" match; "h" and
  // "sz" do not.
  //
  // Runs in at most (query length x pinyin length) steps.
  bool match(std::u16string_view pinyin, std::u16string_view query);

 private:
  // reach_[p] is set when the letters matched so far can end at position p.
  std::vector<uint8_t> reach_;
  std::vector<uint8_t> next_;

  bool first_letter(std::u16string_view pinyin, char16_t c);
  bool next_letter(std::u16string_view pinyin, char16_t c);
};

}  // namespace TeCore
