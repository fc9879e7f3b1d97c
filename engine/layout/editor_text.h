#pragma once

#include <pango/pango.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dom/node.h"
#include "engine/controls/text_model.h"
#include "engine/layout/geometry.h"

namespace engine::layout {

// The room an editor leaves at either end of its text for the caret.
constexpr int kEditorInset = 2;

// An editor's text as it is drawn: the model's text (a bullet for each
// character of a password), the input method's pre-edit at the caret, in
// the editor's font, wrapped at the width of a multi-line editor and never
// hyphenated. Positions are the model's (code points); points are relative
// to the top-left of the text.
class EditorText {
 public:
  // `width` is the room for the text; a single-line editor never wraps.
  EditorText(PangoContext* context, const dom::Node& node, const controls::TextModel& model, int width);
  ~EditorText();
  EditorText(const EditorText&) = delete;
  EditorText& operator=(const EditorText&) = delete;

  PangoLayout* pango() const { return layout_; }
  Size size() const;
  int line_height() const;
  // The caret before `position`: x, the top of its line and the line's height.
  Rect caret(std::size_t position) const;
  // The pieces of lines that the range covers.
  std::vector<Rect> range(std::size_t start, std::size_t end) const;
  // The position nearest a point.
  std::size_t position_at(Point point) const;
  // The position on the line drawn above or below the caret's, at the same
  // x; none on the first (last) line.
  std::optional<std::size_t> line_move(std::size_t position, bool down) const;

 private:
  int byte_of(std::size_t position) const;  // of a model position, in the drawn text
  std::size_t position_of(int byte) const;

  PangoLayout* layout_;
  std::vector<int> bytes_;      // byte index in the drawn text of each model position, and of the end
  std::size_t preedit_at_ = 0;  // model position where the pre-edit shows
  int preedit_bytes_ = 0;
};

}  // namespace engine::layout
