#include "paint/control_looks.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/controls/controls.h"
#include "engine/css/style_engine.h"
#include "engine/dom/element.h"
#include "engine/dom/states.h"
#include "layout/box_style.h"
#include "layout/editor_text.h"
#include "layout/layout_data.h"
#include "layout/text_style.h"
#include "paint/shapes.h"

namespace engine::paint {
namespace {

std::string_view type_of(const dom::Node& node) {
  const dom::Attribute* type = node.find_attribute("type");
  return type ? std::string_view(type->value) : std::string_view("text");
}

css::Color ink(const dom::Node& node) {
  if (node.states & dom::kStateDisabled) return {160, 160, 160, 255};
  return layout::style_of_node(node).color(css::Property::color);
}

// The mark sits on the box's own white, so it takes the text colour only
// where that shows on white: a checked button styled with light text on a
// dark fill would otherwise draw its dot or tick white on white.
css::Color mark_ink(const dom::Node& node) {
  css::Color color = ink(node);
  double luminance = (0.299 * color.r + 0.587 * color.g + 0.114 * color.b) / 255.0;
  if (luminance > 0.6) return {51, 51, 51, 255};
  return color;
}

void paint_check(cairo_t* cr, const dom::Node& node, const layout::Rect& box, bool round) {
  double x = box.x + 0.5, y = box.y + 0.5, w = box.width - 1, h = box.height - 1;
  cairo_new_path(cr);  // text drawn before leaves a current point that an arc would join
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  round ? cairo_arc(cr, x + w / 2, y + h / 2, w / 2, 0, 2 * M_PI) : cairo_rectangle(cr, x, y, w, h);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_stroke(cr);
  if (!(node.states & dom::kStateChecked)) return;
  set_color(cr, mark_ink(node));
  if (round) {
    cairo_arc(cr, x + w / 2, y + h / 2, w / 4, 0, 2 * M_PI);
    cairo_fill(cr);
    return;
  }
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x + w * 0.2, y + h * 0.5);
  cairo_line_to(cr, x + w * 0.42, y + h * 0.75);
  cairo_line_to(cr, x + w * 0.8, y + h * 0.25);
  cairo_stroke(cr);
}

// Password boxes show one bullet for each character of the value.
// An editor's text is its control's, which the user may have changed since
// the markup gave the `value`.
std::string control_text(const dom::Element& element) {
  const controls::TextModel* model = controls::text_model(element);
  return model ? model->text() : element.text();
}

std::string shown_value(const dom::Node& node) {
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  const dom::Attribute* value = node.find_attribute("value");
  std::string text = value ? value->value : std::string();
  if (controls::text_model(element)) text = control_text(element);
  if (node.tag == "textarea" && !value) text = control_text(element);
  if (node.tag == "select" && text.empty()) {
    for (const auto& child : node.children) {
      if (child->tag == "caption") text = control_text(dom::Element(child));
    }
  }
  if (type_of(node) != "password") return text;
  std::string bullets;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) bullets += "\xE2\x80\xA2";
  }
  return bullets;
}

constexpr int kInset = layout::kEditorInset;
constexpr int kArrowWidth = 18;

void paint_arrow(cairo_t* cr, const dom::Node& node, const layout::Rect& box) {
  double cx = box.right() - 8, cy = box.y + box.height / 2.0;
  set_color(cr, ink(node));
  cairo_move_to(cr, cx - 4, cy - 2);
  cairo_line_to(cr, cx + 4, cy - 2);
  cairo_line_to(cr, cx, cy + 3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Keeps `at` (a caret's offset from the text's start) within `room` by
// moving `scroll` as little as it can, never past the text's end.
int follow(int scroll, int at, int caret_extent, int room, int text_extent) {
  if (at + caret_extent - scroll > room) scroll = at + caret_extent - room;
  if (at - scroll < 0) scroll = at;
  return std::clamp(scroll, 0, std::max(0, text_extent + caret_extent - room));
}

// An editor from its text model: the text wrapped at the box in a
// multi-line editor, the selection under it, the caret while focused, and
// the text scrolled to keep the caret in sight.
void paint_editor(cairo_t* cr, PangoContext* context, const dom::Node& node, const controls::TextModel& model,
                  const layout::Rect& box, bool focused) {
  layout::Rect area{box.x + kInset, box.y, std::max(0, box.width - 2 * kInset), box.height};
  layout::EditorText text(context, node, model, area.width);
  layout::Size size = text.size();
  layout::Rect caret = text.caret(model.caret());
  auto& scroll = const_cast<dom::Node&>(node).data<layout::LayoutData>().extras().text_scroll;
  int top = area.y;
  if (model.multiline()) {
    scroll.x = 0;
    scroll.y = follow(scroll.y, caret.y, caret.height, area.height, size.height - caret.height);
    top -= scroll.y;
  } else {
    scroll.y = 0;
    scroll.x = follow(scroll.x, caret.x, 1, area.width, size.width);
    top += (area.height - text.line_height()) / 2;
  }
  int left = area.x - scroll.x;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  if (model.has_selection()) {
    focused ? cairo_set_source_rgb(cr, 0.60, 0.78, 1.0) : cairo_set_source_rgb(cr, 0.84, 0.84, 0.84);
    for (const auto& piece : text.range(model.selection_start(), model.selection_end()))
      cairo_rectangle(cr, left + piece.x, top + piece.y, std::max(piece.width, 1), piece.height);
    cairo_fill(cr);
  }
  set_color(cr, ink(node));
  cairo_move_to(cr, left, top);
  pango_cairo_show_layout(cr, text.pango());
  if (focused) {
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, left + caret.x + 0.5, top + caret.y);
    cairo_line_to(cr, left + caret.x + 0.5, top + caret.y + caret.height);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// A field with no editor behind it (a select's caption, an input whose
// behavior a page replaced): its value, vertically centred.
void paint_value(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& box) {
  PangoLayout* text = pango_layout_new(context);
  PangoFontDescription* font = layout::font_of(layout::style_of_node(node));
  pango_layout_set_font_description(text, font);
  pango_font_description_free(font);
  std::string value = shown_value(node);
  pango_layout_set_text(text, value.data(), static_cast<int>(value.size()));
  int text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(text, &text_width, &text_height);
  double y = node.tag == "textarea" ? box.y : box.y + (box.height - text_height) / 2.0;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  set_color(cr, ink(node));
  cairo_move_to(cr, box.x + kInset, y);
  pango_cairo_show_layout(cr, text);
  cairo_restore(cr);
  g_object_unref(text);
}

const controls::TextModel* caption_model(const dom::Node& select) {
  for (const auto& child : select.children) {
    if (child->tag == "caption") return controls::text_model(dom::Element(child));
  }
  return nullptr;
}

void paint_select(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& box) {
  layout::Rect text_box{box.x, box.y, std::max(0, box.width - kArrowWidth), box.height};
  if (const controls::TextModel* model = caption_model(node))
    paint_editor(cr, context, node, *model, text_box, (node.states & dom::kStateFocus) != 0);
  else
    paint_value(cr, context, node, text_box);
  paint_arrow(cr, node, box);
}

// The colour a page gives a bar or thumb with the "-bar-color" property.
std::optional<css::Color> bar_color(const dom::Node& node) {
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  auto text = css::style_value(element, "-bar-color");
  return text ? css::parse_color(*text) : std::nullopt;
}

bool has_background(const css::ComputedStyle& style) {
  return style.color(css::Property::background_color).a != 0;
}

// A progress bar: a track (unless the style paints a background), and a
// bar filled to value / maxvalue in "-bar-color" (an accent blue by default).
void paint_progress(cairo_t* cr, const dom::Node& node, const layout::Rect& box) {
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  auto [value, maximum] = controls::progress_of(element);
  const auto& style = layout::style_of_node(node);
  if (!has_background(style)) {
    cairo_set_source_rgb(cr, 0.91, 0.91, 0.91);
    rounded_rect(cr, box.x, box.y, box.width, box.height, 2);
    cairo_fill(cr);
  }
  if (maximum <= 0 || value <= 0) return;
  double filled = box.width * std::min(1.0, static_cast<double>(value) / static_cast<double>(maximum));
  if (auto color = bar_color(node))
    set_color(cr, *color);
  else
    cairo_set_source_rgb(cr, 0.22, 0.55, 0.92);
  rounded_rect(cr, box.x, box.y, filled, box.height, 2);
  cairo_fill(cr);
}

// A vertical scroll bar drawn by the engine: a track, and a thumb as long
// as the page is of the range, where the value puts it. Parts the page
// gives as elements ("slider" and the rest) draw themselves.
void paint_scroll_bar(cairo_t* cr, const dom::Node& node, const layout::Rect& box) {
  for (const auto& child : node.children) {
    if (child->is_element()) return;
  }
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  controls::ScrollBarValues range = controls::scroll_bar_of(element);
  if (!has_background(layout::style_of_node(node))) {
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
  }
  const controls::ThumbSpan thumb = controls::scroll_bar_thumb(range, box.height);
  if (auto color = bar_color(node))
    set_color(cr, *color);
  else
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  rounded_rect(cr, box.x + 2, box.y + thumb.top + 1, std::max(2, box.width - 4), thumb.length - 2,
               std::min(4, box.width / 2));
  cairo_fill(cr);
}

// A check box or radio written as a button with a label: its mark sits in
// the room the built-in sheet leaves at its left.
void paint_button_mark(cairo_t* cr, const dom::Node& node, const layout::Rect& content) {
  constexpr int kMark = 13, kGap = 5;
  std::string_view type = type_of(node);
  if (type != "checkbox" && type != "radio") return;
  int y = content.y + (content.height - kMark) / 2;
  paint_check(cr, node, {content.x - kMark - kGap, y, kMark, kMark}, type == "radio");
}

}  // namespace

void paint_control(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content) {
  if (!node.is_element() || content.empty()) return;
  if (layout::style_of_node(node).visibility() != "visible") return;
  if (node.tag == "button") return paint_button_mark(cr, node, content);
  std::string_view type = type_of(node);
  cairo_save(cr);
  dom::Element element(std::const_pointer_cast<dom::Node>(node.shared_from_this()));
  if (const controls::TextModel* model = controls::text_model(element)) {
    paint_editor(cr, context, node, *model, content, (node.states & dom::kStateFocus) != 0);
  } else if (node.tag == "select") {
    paint_select(cr, context, node, content);
  } else if (node.tag == "widget" && type == "vscrollbar") {
    paint_scroll_bar(cr, node, content);
  } else if (node.tag == "input" && type == "progress") {
    paint_progress(cr, node, content);
  } else if ((node.tag == "input" || node.tag == "textarea") && (type == "checkbox" || type == "radio")) {
    paint_check(cr, node, content, type == "radio");
  } else if ((node.tag == "input" && type != "button" && type != "submit" && type != "hidden") ||
             node.tag == "textarea") {
    paint_value(cr, context, node, content);
  }
  cairo_restore(cr);
}

// Buttons, check boxes, radios and links show a dotted ring while focused
// by the keyboard (or by code), not after a press, unless the page gives
// them an outline of their own; editors show their caret instead.
void paint_focus_ring(cairo_t* cr, const dom::Node& node, const layout::Rect& border) {
  constexpr unsigned kRinged = dom::kStateFocus | dom::kStateFocusVisible;
  if (!node.is_element() || (node.states & kRinged) != kRinged || border.empty()) return;
  if (layout::style_of_node(node).keyword(css::Property::outline_style) != "none") return;
  std::string_view type = type_of(node);
  bool ringed = node.tag == "button" || node.tag == "a" ||
                (node.tag == "input" && (type == "checkbox" || type == "radio" || type == "button" ||
                                         type == "submit" || type == "reset"));
  if (!ringed) return;
  cairo_save(cr);
  static const double kDots[] = {1.0, 1.0};
  cairo_set_dash(cr, kDots, 2, 0);
  cairo_set_line_width(cr, 1);
  set_color(cr, layout::style_of_node(node).color(css::Property::color));
  cairo_rectangle(cr, border.x - 1.5, border.y - 1.5, border.width + 3, border.height + 3);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A list item of "ul" or "ol" has its marker in the room its list leaves
// at the left: a disc, circle or square, or its number followed by a dot.
void paint_list_marker(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content,
                       int baseline) {
  if (node.tag != "li" || !node.parent || (node.parent->tag != "ul" && node.parent->tag != "ol")) return;
  const auto& style = layout::style_of_node(node);
  std::string_view kind = style.keyword(css::Property::list_style_type);
  if (kind == "none") return;
  set_color(cr, style.color(css::Property::color));
  double size = std::max(4.0, style.font_size_px() * 0.36);
  double cx = content.x - 10, cy = baseline - style.font_size_px() * 0.32;
  if (node.parent->tag == "ol" || kind == "decimal") {
    int number = 1;
    for (const auto& sibling : node.parent->children) {
      if (sibling.get() == &node) break;
      if (sibling->is_element() && sibling->tag == "li") ++number;
    }
    PangoLayout* text = pango_layout_new(context);
    PangoFontDescription* font = layout::font_of(style);
    pango_layout_set_font_description(text, font);
    pango_font_description_free(font);
    std::string label = std::to_string(number) + ".";
    pango_layout_set_text(text, label.data(), static_cast<int>(label.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(text, &width, &height);
    cairo_move_to(cr, content.x - 6 - width, baseline - pango_layout_get_baseline(text) / PANGO_SCALE);
    pango_cairo_show_layout(cr, text);
    g_object_unref(text);
    return;
  }
  cairo_new_path(cr);
  if (kind == "square") {
    cairo_rectangle(cr, cx - size / 2, cy - size / 2, size, size);
    cairo_fill(cr);
    return;
  }
  cairo_arc(cr, cx, cy, size / 2, 0, 2 * M_PI);
  if (kind == "circle") {
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

void paint_scroll_thumb(cairo_t* cr, const layout::Rect& client, int extent, int scroll) {
  if (extent <= client.height || client.height <= 0) return;
  const controls::ThumbSpan thumb = controls::scroller_thumb(client.height, extent, scroll);
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  rounded_rect(cr, client.right() - controls::kScrollerThumbStrip, client.y + thumb.top + 1,
               controls::kScrollerThumbStrip - 2, thumb.length - 2, 2.5);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace engine::paint
