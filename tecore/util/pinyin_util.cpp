#include "tecore/util/pinyin_util.h"

#include <algorithm>

namespace TeCore {
namespace {

constexpr char16_t kBlank = u' ';

bool starts_syllable(std::u16string_view pinyin, std::size_t p) { return p == 0 || pinyin[p - 1] == kBlank; }

}  // namespace

// One pass over the positions per query letter: the set of positions where the
// letters so far may end is carried forward, so every way of matching is tried
// at once without backtracking.
bool PinYinUtil::match(std::u16string_view pinyin, std::u16string_view query) {
  if (query.empty()) return true;
  if (pinyin.empty()) return false;
  reach_.assign(pinyin.size(), 0);
  next_.assign(pinyin.size(), 0);
  bool started = false;
  for (char16_t c : query) {
    if (c == kBlank) continue;
    const bool found = started ? next_letter(pinyin, c) : first_letter(pinyin, c);
    if (!found) return false;
    started = true;
  }
  return true;
}

bool PinYinUtil::first_letter(std::u16string_view pinyin, char16_t c) {
  bool found = false;
  for (std::size_t p = 0; p < pinyin.size(); ++p) {
    reach_[p] = pinyin[p] == c && starts_syllable(pinyin, p);
    found = found || reach_[p];
  }
  return found;
}

bool PinYinUtil::next_letter(std::u16string_view pinyin, char16_t c) {
  bool found = false;
  bool reached_before = false;       // the previous letter matched somewhere before p
  bool reached_in_syllable = false;  // ... and within p's syllable
  for (std::size_t p = 0; p < pinyin.size(); ++p) {
    const bool allowed = reached_in_syllable || (reached_before && starts_syllable(pinyin, p));
    next_[p] = allowed && pinyin[p] == c;
    found = found || next_[p];
    if (pinyin[p] == kBlank) {
      reached_in_syllable = false;
    } else if (reach_[p]) {
      reached_before = true;
      reached_in_syllable = true;
    }
  }
  std::swap(reach_, next_);
  return found;
}

}  // namespace TeCore
