/*
 * Holds the text of an edit box as code points, with a caret and an anchor as indices into it; the
 * selection is the range between them. UTF-8 is converted and line breaks are normalized on the
 * way in, so each index step is one whole code point. Edits replace or remove the selection and
 * leave caret and anchor at the same place. The edit and move methods return whether they changed
 * anything.
 */
#include "engine/controls/text_model.h"

#include <algorithm>

namespace engine::controls {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  // Continuation bytes end up here, as do 0xC0 and 0xC1, which could only start overlong forms,
  // and bytes above 0xF4, which would pass 0x10FFFF.
  return 0;
}

// The table is indexed by sequence length and rejects overlong forms: E0 80 AF decodes to 0x2F,
// below the 0x800 that three bytes require. Surrogates are rejected too.
bool valid_code_point(char32_t c, int length) {
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= kMinimum[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

enum class CharKind { space, punctuation, ideograph, letter };

// Whatever no test claims is a letter, including accented letters, kana and full-width digits.
// ASCII control characters other than tab and newline count as punctuation.
CharKind kind_of(char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\n' || c == 0x3000) return CharKind::space;
  if (c < 0x80 &&
      !((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_'))
    return CharKind::punctuation;
  if ((c >= 0x3001 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20))
    return CharKind::punctuation;
  if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF))
    return CharKind::ideograph;
  return CharKind::letter;
}

bool in_word(CharKind kind) { return kind == CharKind::letter; }

}  // namespace

// A bad sequence yields one replacement character and skips only its first byte, so valid text
// right after it survives: E2 28 A1 becomes a replacement, "(", and another replacement.
std::u32string utf8_to_code_points(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    int length = sequence_length(lead);
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool ok = true;
    for (int k = 1; k < length && ok; ++k) {
      auto byte = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      ok = (byte & 0xC0) == 0x80;
      c = c << 6 | (byte & 0x3F);
    }
    if (!ok || !valid_code_point(c, length)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string code_points_to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // Values that UTF-8 cannot carry are replaced, so the output is always well formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string TextModel::text() const { return code_points_to_utf8(text_); }

// "\r\n" and a lone "\r" are line breaks too, so pasted Windows text keeps its lines.
std::u32string TextModel::clean(std::u32string text) const {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == U'\r') {
      if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      c = U'\n';
    }
    // A single-line box drops breaks without putting a space in their place: "a\r\nb" becomes
    // "ab".
    if (c == U'\n' && !multiline_) continue;
    out.push_back(c);
  }
  return out;
}

void TextModel::set_text(std::string_view utf8) {
  text_ = clean(utf8_to_code_points(utf8));
  caret_ = anchor_ = text_.size();
  preedit_.clear();
}

std::string TextModel::selected_text() const {
  return code_points_to_utf8(
      std::u32string_view(text_).substr(selection_start(), selection_end() - selection_start()));
}

// Positions past the end are clamped before the comparison, so a request that lands on the current
// selection reports no change.
bool TextModel::select(std::size_t anchor, std::size_t caret) {
  anchor = std::min(anchor, text_.size());
  caret = std::min(caret, text_.size());
  if (anchor == anchor_ && caret == caret_) return false;
  anchor_ = anchor;
  caret_ = caret;
  return true;
}

bool TextModel::insert(std::string_view utf8) {
  std::u32string added = clean(utf8_to_code_points(utf8));
  preedit_.clear();
  // Cleaning may leave nothing, as with a lone line break in a single-line box; the insertion then
  // just removes the selection.
  if (added.empty()) return erase_selection();
  std::size_t start = selection_start();
  text_.replace(start, selection_end() - start, added);
  caret_ = anchor_ = start + added.size();
  return true;
}

bool TextModel::erase_selection() {
  if (!has_selection()) return false;
  std::size_t start = selection_start();
  text_.erase(start, selection_end() - start);
  caret_ = anchor_ = start;
  return true;
}

bool TextModel::erase_backward() {
  if (has_selection()) return erase_selection();
  if (caret_ == 0) return false;
  // The caret steps back first, so its new index is that of the character to remove. The anchor
  // must follow, or a selection would appear.
  text_.erase(--caret_, 1);
  anchor_ = caret_;
  return true;
}

bool TextModel::erase_forward() {
  if (has_selection()) return erase_selection();
  if (caret_ >= text_.size()) return false;
  text_.erase(caret_, 1);
  return true;
}

bool TextModel::move(Move where, bool extend) {
  std::size_t to = caret_;
  switch (where) {
    case Move::left:
      // Without extending, a selection collapses to its edge instead of stepping past it: with 2
      // to 5 selected, left goes to 2 and right to 5.
      to = !extend && has_selection() ? selection_start() : (caret_ > 0 ? caret_ - 1 : 0);
      break;
    case Move::right:
      to = !extend && has_selection() ? selection_end() : std::min(caret_ + 1, text_.size());
      break;
    case Move::line_start: {
      // The search starts before the caret so that a break right at the caret is not taken for the
      // start of its line. Caret 0 is handled apart because subtracting 1 would wrap around.
      std::size_t at = caret_ == 0 ? std::u32string::npos : text_.rfind(U'\n', caret_ - 1);
      to = at == std::u32string::npos ? 0 : at + 1;
      break;
    }
    case Move::line_end: {
      std::size_t at = text_.find(U'\n', caret_);
      to = at == std::u32string::npos ? text_.size() : at;
      break;
    }
    case Move::word_left: {
      // Spaces and punctuation are skipped first, then one ideograph or a whole run of letters: in
      // "foo, bar" the caret goes from 5 to 0.
      to = caret_;
      while (to > 0 && !in_word(kind_of(text_[to - 1])) && kind_of(text_[to - 1]) != CharKind::ideograph)
        --to;
      if (to > 0 && kind_of(text_[to - 1]) == CharKind::ideograph) {
        --to;
        break;
      }
      while (to > 0 && in_word(kind_of(text_[to - 1]))) --to;
      break;
    }
    case Move::word_right: {
      // Here the word goes first and the gap after it second, so the caret lands on the next word:
      // in "foo, bar" it goes from 0 to 5.
      to = caret_;
      if (to < text_.size() && kind_of(text_[to]) == CharKind::ideograph)
        ++to;
      else
        while (to < text_.size() && in_word(kind_of(text_[to]))) ++to;
      while (to < text_.size() && !in_word(kind_of(text_[to])) && kind_of(text_[to]) != CharKind::ideograph)
        ++to;
      break;
    }
  }
  return select(extend ? anchor_ : to, to);
}

}  // namespace engine::controls
