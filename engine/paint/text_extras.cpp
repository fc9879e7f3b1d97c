/*
 * Draws the text parts that are not a box's own content: the grey hint, the selection highlight
 * and the tooltip. Hint and tooltip each build a short-lived Pango layout, measure it, place it by
 * that size, draw it and release it. The highlight works on a text already laid out: the selection
 * is first cut down to one flow's bytes, and those are then turned into filled rectangles line by
 * line.
 */
#include "paint/text_extras.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "engine/controls/controls.h"
#include "layout/box_style.h"
#include "layout/text_style.h"

namespace engine::paint {
namespace {

constexpr int kTooltipPadding = 4;
constexpr int kTooltipBelowPointer = 20;
constexpr int kTooltipMaxWidth = 400;

// The caller owns the returned layout and must unref it. The font description can be freed at once
// because Pango keeps its own copy.
PangoLayout* text_layout(PangoContext* context, const css::ComputedStyle& style, const std::string& text) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = layout::font_of(style);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  return layout;
}

// An input without a type attribute counts as a text box.
bool is_text_editor(const dom::Node& node) {
  if (node.tag == "textarea" || node.tag == "plaintext") return true;
  if (node.tag != "input") return false;
  const dom::Attribute* type = node.find_attribute("type");
  std::string_view kind = type ? std::string_view(type->value) : "text";
  return kind == "text" || kind == "password";
}

// The control's model comes first, then the value attribute, then the element's text. A value
// attribute that is present but empty still decides, so the element's text is not looked at.
std::string editor_text(const dom::Node& node) {
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  if (const controls::TextModel* model = controls::text_model(element)) return model->text();
  const dom::Attribute* value = node.find_attribute("value");
  return value ? value->value : element.text();
}

}  // namespace

void paint_hint(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content) {
  const dom::Attribute* hint = node.find_attribute("novalue");
  if (!hint || hint->value.empty() || !is_text_editor(node) || !editor_text(node).empty()) return;
  PangoLayout* text = text_layout(context, layout::style_of_node(node), hint->value);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(text, &width, &height);
  // Where the editor's own text starts: a single-line box centres its line.
  bool single_line = node.tag == "input";
  double x = content.x + (node.tag == "plaintext" ? 0 : 3);
  // A hint 16 high in a box 30 high starts 7 below the top.
  double y = single_line ? content.y + (content.height - height) / 2.0
                         : content.y + (node.tag == "textarea" ? 3 : 0);
  cairo_save(cr);
  // A hint longer than its box is cut off at the content edge.
  cairo_rectangle(cr, content.x, content.y, content.width, content.height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, text);
  cairo_restore(cr);
  g_object_unref(text);
}

std::pair<int, int> selected_bytes(const std::pair<TextPoint, TextPoint>& selection, std::size_t flow,
                                   std::size_t length) {
  auto [from, to] = selection;
  int index = static_cast<int>(flow);
  if (index < from.flow || index > to.flow) return {0, 0};
  // For a selection from flow 1, byte 4 to flow 3, byte 2, flow 1 gives 4 to its length, flow 2
  // its whole text and flow 3 gives 0 to 2.
  return {index == from.flow ? from.index : 0, index == to.flow ? to.index : static_cast<int>(length)};
}

void paint_selected_range(cairo_t* cr, PangoLayout* text, double x, double y, std::pair<int, int> bytes) {
  // Covers both a flow outside the selection and a selection of no length.
  if (bytes.first >= bytes.second) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.68, 0.8, 1.0);
  PangoLayoutIter* iter = pango_layout_get_iter(text);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    // The continue still moves to the next line, as it jumps to the loop's condition. With bytes 5
    // to 9 selected, a line holding 0 to 5 is skipped because its end is exclusive.
    if (line->start_index >= bytes.second || line->start_index + line->length <= bytes.first) continue;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    int* ranges = nullptr;
    int count = 0;
    // The range is cut to the line, since Pango stretches the result to the layout's edge for an
    // index outside it. Text of mixed direction can give several ranges for one run of bytes.
    pango_layout_line_get_x_ranges(line, std::max(bytes.first, line->start_index),
                                   std::min(bytes.second, line->start_index + line->length), &ranges, &count);
    for (int i = 0; i < count; ++i) {
      // Ranges come as pairs of left and right edges in Pango units, 1024 to a pixel, so 2048 is 2
      // pixels.
      double left = x + static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
      double right = x + static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
      cairo_rectangle(cr, left, y + static_cast<double>(logical.y) / PANGO_SCALE, right - left,
                      static_cast<double>(logical.height) / PANGO_SCALE);
    }
    g_free(ranges);
    cairo_fill(cr);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  cairo_restore(cr);
}

void paint_tooltip(cairo_t* cr, PangoContext* context, const page::PageView::Tooltip& tip,
                   layout::Size view) {
  // The font comes from the topmost ancestor, so it does not vary with the element under the
  // pointer. An empty element draws nothing.
  dom::Node* root = tip.element.node();
  while (root && root->parent) root = root->parent;
  if (!root) return;
  PangoLayout* text = text_layout(context, layout::style_of_node(*root), tip.text);
  pango_layout_set_width(text, kTooltipMaxWidth * PANGO_SCALE);
  // Breaks inside a word too when it is wider than the limit.
  pango_layout_set_wrap(text, PANGO_WRAP_WORD_CHAR);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(text, &width, &height);
  int box_width = width + 2 * kTooltipPadding, box_height = height + 2 * kTooltipPadding;
  // With the pointer at x 780, a box 100 wide in a view of 800 moves to 700; one wider than the
  // view starts at 0.
  int x = std::max(0, std::min(tip.at.x, view.width - box_width));
  int y = tip.at.y + kTooltipBelowPointer;
  // No room below puts the box above the pointer: at y 590 in a view of 600, a box 24 high goes to
  // 564.
  if (y + box_height > view.height) y = std::max(0, tip.at.y - box_height - 2);
  cairo_save(cr);
  // The half-pixel shift centres the one-pixel outline on whole pixels, and the size less 1 keeps
  // it inside the box.
  cairo_rectangle(cr, x + 0.5, y + 0.5, box_width - 1, box_height - 1);
  cairo_set_source_rgb(cr, 1, 1, 0.88);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.46, 0.46, 0.46);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x + kTooltipPadding, y + kTooltipPadding);
  pango_cairo_show_layout(cr, text);
  cairo_restore(cr);
  g_object_unref(text);
}

}  // namespace engine::paint
