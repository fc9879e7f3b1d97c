#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::controls {

// The text of an editor with its caret, selection and the input method's
// pre-edit text, apart from how it is drawn. Positions count code points.
// Every editing call answers whether it changed the text or the selection,
// which is what decides whether the editor takes the key.
class TextModel {
 public:
  explicit TextModel(bool multiline = false) : multiline_(multiline) {}

  bool multiline() const { return multiline_; }
  std::string text() const;  // UTF-8; line breaks are "\n"
  // Replaces everything; the caret goes to the end. Line breaks of any kind
  // become "\n" in a multi-line model and are dropped from a single-line one.
  void set_text(std::string_view utf8);
  std::size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  std::size_t selection_start() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t selection_end() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool has_selection() const { return caret_ != anchor_; }
  std::string selected_text() const;
  bool select(std::size_t anchor, std::size_t caret);
  bool select_all() { return select(0, text_.size()); }

  // Typing: replaces the selection by `utf8` (the pre-edit text ends).
  bool insert(std::string_view utf8);
  bool erase_backward();  // Backspace
  bool erase_forward();   // Delete
  bool erase_selection();
  // Word moves go to the start of the word before the caret, or of the next
  // word; spaces and punctuation part words, and every CJK ideograph is a
  // word of its own.
  enum class Move { left, right, line_start, line_end, word_left, word_right };
  bool move(Move where, bool extend);
  // Moves the caret to a position found elsewhere (a line above or below as drawn).
  bool move_to(std::size_t position, bool extend) { return select(extend ? anchor_ : position, position); }

  // Input method: the text being composed shows at the caret until it is
  // committed (inserted) or cancelled (an empty pre-edit).
  void set_preedit(std::string_view utf8) { preedit_ = utf8; }
  const std::string& preedit() const { return preedit_; }

 private:
  std::u32string clean(std::u32string text) const;

  bool multiline_;
  std::u32string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::string preedit_;
};

// UTF-8 and code points, with malformed bytes read as U+FFFD.
std::u32string utf8_to_code_points(std::string_view utf8);
std::string code_points_to_utf8(std::u32string_view text);

}  // namespace engine::controls
