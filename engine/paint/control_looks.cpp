#include "paint/control_looks.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/controls/controls.h"
#include "engine/dom/element.h"
#include "engine/dom/states.h"
#include "layout/box_style.h"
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
  set_color(cr, ink(node));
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

void paint_edit(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& box) {
  const auto& style = layout::style_of_node(node);
  if (layout::borders(style) == layout::Edges{}) {
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1);
    cairo_stroke(cr);
  }
  PangoLayout* text = pango_layout_new(context);
  PangoFontDescription* font = layout::font_of(style);
  pango_layout_set_font_description(text, font);
  pango_font_description_free(font);
  std::string value = shown_value(node);
  pango_layout_set_text(text, value.data(), static_cast<int>(value.size()));
  int text_width = 0, text_height = 0;
  pango_layout_get_pixel_size(text, &text_width, &text_height);
  // A single-line box centres its line; a multi-line one starts at the top.
  double x = box.x + 3, y = node.tag == "textarea" ? box.y + 3 : box.y + (box.height - text_height) / 2.0;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  set_color(cr, ink(node));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, text);
  if ((node.states & dom::kStateFocus) && node.tag != "select") {
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x + text_width + 0.5, y);
    cairo_line_to(cr, x + text_width + 0.5, y + text_height);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  if (node.tag == "select") {
    double cx = box.right() - 8, cy = box.y + box.height / 2.0;
    set_color(cr, ink(node));
    cairo_move_to(cr, cx - 4, cy - 2);
    cairo_line_to(cr, cx + 4, cy - 2);
    cairo_line_to(cr, cx, cy + 3);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  g_object_unref(text);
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
  if (node.tag == "button") return paint_button_mark(cr, node, content);
  if (node.tag != "input" && node.tag != "textarea" && node.tag != "select") return;
  std::string_view type = type_of(node);
  if (type == "checkbox" || type == "radio") return paint_check(cr, node, content, type == "radio");
  if (type == "button" || type == "submit" || type == "hidden") return;
  cairo_save(cr);
  paint_edit(cr, context, node, content);
  cairo_restore(cr);
}

void paint_scroll_thumb(cairo_t* cr, const layout::Rect& client, int extent, int scroll) {
  if (extent <= client.height || client.height <= 0) return;
  double length = std::max(16.0, static_cast<double>(client.height) * client.height / extent);
  double travel = client.height - length;
  double top = client.y + travel * scroll / std::max(1, extent - client.height);
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  rounded_rect(cr, client.right() - 7, top + 1, 5, length - 2, 2.5);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace engine::paint
