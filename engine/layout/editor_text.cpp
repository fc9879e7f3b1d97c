/*
 * Draws an editor's text into one Pango layout and translates between model positions and bytes of
 * the drawn string. The constructor fills `bytes_`, and the caret, range, point and line queries
 * go through `byte_of` or `position_of`, which keeps them right for bullets and pre-edit text. The
 * object is a snapshot: when the text, caret, pre-edit, style or width changes, a new one has to
 * be built.
 */
#include "layout/editor_text.h"

#include <algorithm>
#include <cmath>

#include "layout/box_style.h"
#include "layout/text_style.h"

namespace engine::layout {
namespace {

// Left and top edges round down and right edges and heights round up, so a piece covers its
// glyphs: 1536 units are 1.5 pixels, giving 1 and 2.
int px_floor(int units) { return static_cast<int>(std::floor(static_cast<double>(units) / PANGO_SCALE)); }
int px_ceil(int units) { return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE)); }

constexpr std::string_view kBullet = "\xE2\x80\xA2";

bool is_password(const dom::Node& node) {
  const dom::Attribute* type = node.find_attribute("type");
  return type && type->value == "password";
}

}  // namespace

EditorText::EditorText(PangoContext* context, const dom::Node& node, const controls::TextModel& model,
                       int width)
    : layout_(pango_layout_new(context)) {
  std::u32string text = controls::utf8_to_code_points(model.text());
  bool password = is_password(node);
  std::string preedit = model.preedit();
  preedit_at_ = model.caret();
  std::string drawn;
  // Runs one step past the last character, so that a pre-edit at the end is drawn and the end gets
  // its own entry.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == preedit_at_ && !preedit.empty()) {
      drawn += preedit;
      preedit_bytes_ = static_cast<int>(preedit.size());
    }
    // Recorded after the pre-edit, so the caret stands behind it: "ab" with the caret at 1 and the
    // pre-edit "xy" is drawn "axyb" with entries 0, 3, 4.
    bytes_.push_back(static_cast<int>(drawn.size()));
    if (i == text.size()) break;
    drawn +=
        password ? std::string(kBullet) : controls::code_points_to_utf8(std::u32string_view(&text[i], 1));
  }
  pango_layout_set_text(layout_, drawn.data(), static_cast<int>(drawn.size()));
  PangoFontDescription* font = font_of(style_of_node(node));
  pango_layout_set_font_description(layout_, font);
  // The layout keeps its own copy of the description.
  pango_font_description_free(font);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  if (preedit_bytes_ > 0) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // The caret's entry is the end of the pre-edit, so its start is found by going back: 3 - 2 = 1
    // in the example above.
    underline->start_index = static_cast<guint>(bytes_[preedit_at_] - preedit_bytes_);
    underline->end_index = static_cast<guint>(bytes_[preedit_at_]);
    // The list takes over the attribute, which must not be freed here; the list itself is released
    // once the layout holds it.
    pango_attr_list_insert(attributes, underline);
  }
  pango_layout_set_attributes(layout_, attributes);
  pango_attr_list_unref(attributes);
  // Without a positive width the text stays unwrapped; only its own line breaks count.
  if (model.multiline() && width > 0) {
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout_, width * PANGO_SCALE);
  }
}

EditorText::~EditorText() { g_object_unref(layout_); }

Size EditorText::size() const {
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout_, &width, &height);
  return {width, height};
}

// Pango keeps a first line even for empty text, so an empty editor has a height too.
int EditorText::line_height() const {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, 0), nullptr, &logical);
  return px_ceil(logical.height);
}

// Positions past the end are drawn back to the end.
int EditorText::byte_of(std::size_t position) const { return bytes_[std::min(position, bytes_.size() - 1)]; }

// Takes the last position at or before the byte. With entries 0, 3, 4, bytes 1 and 2 lie inside
// the pre-edit and give position 0. A byte before the first entry also gives 0.
std::size_t EditorText::position_of(int byte) const {
  auto it = std::upper_bound(bytes_.begin(), bytes_.end(), byte);
  return it == bytes_.begin() ? 0 : static_cast<std::size_t>(it - bytes_.begin() - 1);
}

Rect EditorText::caret(std::size_t position) const {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout_, byte_of(position), &strong, nullptr);
  return {px_floor(strong.x), px_floor(strong.y), 1, std::max(1, px_ceil(strong.height))};
}

std::vector<Rect> EditorText::range(std::size_t start, std::size_t end) const {
  std::vector<Rect> pieces;
  if (start >= end) return pieces;
  int from = byte_of(start), to = byte_of(end);
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    int line_end = line->start_index + line->length;
    int a = std::max(from, line->start_index), b = std::min(to, line_end);
    // `continue` in a do-while still evaluates the condition, so the iterator moves on to the next
    // line.
    if (a >= b) continue;
    int* ranges = nullptr;
    int count = 0;
    // Text of mixed direction can split one range into several pieces on a line; the array holds
    // left and right ends in pairs.
    pango_layout_line_get_x_ranges(line, a, b, &ranges, &count);
    for (int i = 0; i < count; ++i) {
      int left = px_floor(ranges[2 * i]), right = px_ceil(ranges[2 * i + 1]);
      pieces.push_back({left, px_floor(logical.y), right - left, px_ceil(logical.height)});
    }
    g_free(ranges);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return pieces;
}

std::size_t EditorText::position_at(Point point) const {
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout_, point.x * PANGO_SCALE, point.y * PANGO_SCALE, &index, &trailing);
  const char* text = pango_layout_get_text(layout_);
  // `trailing` counts characters, not bytes, so the index advances by whole UTF-8 characters.
  for (int i = 0; i < trailing; ++i) index = static_cast<int>(g_utf8_next_char(text + index) - text);
  return position_of(index);
}

std::optional<std::size_t> EditorText::line_move(std::size_t position, bool down) const {
  int line = 0, x = 0;
  pango_layout_index_to_line_x(layout_, byte_of(position), FALSE, &line, &x);
  int target = line + (down ? 1 : -1);
  if (target < 0 || target >= pango_layout_get_line_count(layout_)) return std::nullopt;
  PangoLayoutLine* other = pango_layout_get_line_readonly(layout_, target);
  int index = 0, trailing = 0;
  // `x` stays in Pango units between the two calls, so no rounding shifts the caret sideways.
  pango_layout_line_x_to_index(other, x, &index, &trailing);
  const char* text = pango_layout_get_text(layout_);
  int line_end = other->start_index + other->length;
  // Stops at the line's end, so the steps cannot run into the line after it.
  for (int i = 0; i < trailing && index < line_end; ++i)
    index = static_cast<int>(g_utf8_next_char(text + index) - text);
  // Past the end of a wrapped line is the start of the next one: stay on this one.
  if (index >= line_end && target + 1 < pango_layout_get_line_count(layout_) && index > other->start_index)
    index = static_cast<int>(g_utf8_prev_char(text + index) - text);
  return position_of(index);
}

}  // namespace engine::layout
