/*
 * Draws a box's background, borders and outline with cairo from its computed style. Each entry
 * point saves the cairo state and restores it, so clips, dashes and line widths don't reach what
 * is painted next. Colour and image share one clip, round when the box has a radius, and the
 * image's place comes from splitting its position into words and resolving each against the room
 * left.
 */
#include "paint/box_decoration.h"

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "layout/image_cache.h"
#include "paint/shapes.h"

namespace engine::paint {
namespace {

using P = css::Property;

// Splits at the space character alone; a run of spaces gives no empty words, since a piece is kept
// only if it has length.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// One coordinate of "background-position": a keyword, a percentage of the
// room left, or pixels.
double position_part(std::string_view word, double room) {
  if (word == "left" || word == "top") return 0;
  // An image larger than its box makes the room negative: 100 wide in 60 gives -20 here, so it
  // overflows both sides equally.
  if (word == "center") return room / 2;
  if (word == "right" || word == "bottom") return room;
  double value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc()) return 0;
  std::string_view unit(end, static_cast<std::size_t>(word.data() + word.size() - end));
  // Anything but a bare "%" counts as pixels: "12px" and "12" both give 12, while "25%" of a room
  // of 80 gives 20.
  return unit == "%" ? room * value / 100 : value;
}

void paint_image(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box,
                 cairo_surface_t* image) {
  int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  auto parts = words(style.get("background-position").value_or("0% 0%"));
  if (parts.size() == 1) parts.push_back("center");
  // The horizontal word must come first below, so a pair in the other order is swapped: "top"
  // alone became "top center" and now turns into "center top".
  if (parts.size() >= 2 &&
      (parts[0] == "top" || parts[0] == "bottom" || parts[1] == "left" || parts[1] == "right"))
    std::swap(parts[0], parts[1]);
  double x = box.x + (parts.empty() ? 0 : position_part(parts[0], box.width - width));
  double y = box.y + (parts.size() < 2 ? 0 : position_part(parts[1], box.height - height));
  std::string_view repeat = style.keyword(P::background_repeat);
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, image, x, y);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  bool across = repeat == "repeat" || repeat == "repeat-x";
  bool down = repeat == "repeat" || repeat == "repeat-y";
  // Cairo repeats a pattern both ways, so the rectangle filled below limits it to one axis:
  // "repeat-x" with a tile 16 high fills a strip as wide as the box but 16 tall.
  cairo_pattern_set_extend(pattern, across || down ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
  double left = across ? box.x : x, top = down ? box.y : y;
  double right = across ? box.right() : x + width, bottom = down ? box.bottom() : y + height;
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void paint_background(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box,
                      layout::ImageCache& images) {
  if (box.empty()) return;
  double radius = radius_of(style, box);
  cairo_save(cr);
  if (radius > 0) {
    rounded_rect(cr, box.x, box.y, box.width, box.height, radius);
    cairo_clip(cr);
  }
  css::Color color = style.color(P::background_color);
  if (!color.transparent()) {
    set_color(cr, color);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
  }
  if (cairo_surface_t* image = images.find(layout::url_of(style.get("background-image").value_or(""))))
    paint_image(cr, style, box, image);
  cairo_restore(cr);
}

void paint_borders(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box,
                   const layout::Edges& widths) {
  if (widths == layout::Edges{}) return;
  std::array<css::Color, 4> colors{style.color(P::border_top_color), style.color(P::border_right_color),
                                   style.color(P::border_bottom_color), style.color(P::border_left_color)};
  double radius = radius_of(style, box);
  bool uniform = widths.top == widths.right && widths.top == widths.bottom && widths.top == widths.left &&
                 colors[0] == colors[1] && colors[0] == colors[2] && colors[0] == colors[3];
  cairo_save(cr);
  if (uniform) {
    double w = widths.top;
    std::string_view kind = style.keyword(P::border_top_style);
    if (kind == "dashed" || kind == "dotted") {
      // One dash length serves for both stroke and gap: a dashed border 2 wide runs 6 on, 6 off.
      double dash = kind == "dashed" ? 3 * w : w;
      cairo_set_dash(cr, &dash, 1, 0);
    }
    set_color(cr, colors[0]);
    cairo_set_line_width(cr, w);
    // Cairo centres a stroke on its path, so the path moves in by half the width: for a border of
    // 4 on a box 100 wide at x 0, it starts at 2, is 96 wide, and the left side covers 0 to 4. The
    // radius shrinks by the same half to keep the outer curve in place.
    rounded_rect(cr, box.x + w / 2, box.y + w / 2, box.width - w, box.height - w,
                 std::max(0.0, radius - w / 2));
    cairo_stroke(cr);
    cairo_restore(cr);
    return;
  }
  // Each side as a trapezoid, so that corners of different colours meet on the diagonal.
  double l = box.x, t = box.y, r = box.right(), b = box.bottom();
  double il = l + widths.left, it = t + widths.top, ir = r - widths.right, ib = b - widths.bottom;
  // Four x, y pairs a side: the outer edge, then the inner edge backwards, so the shape doesn't
  // cross itself. The sides must keep the order of `colors` and `side_widths`, as one index reads
  // all three.
  const std::array<std::array<double, 8>, 4> sides{{{l, t, r, t, ir, it, il, it},
                                                    {r, t, r, b, ir, ib, ir, it},
                                                    {r, b, l, b, il, ib, ir, ib},
                                                    {l, b, l, t, il, it, il, ib}}};
  const std::array<int, 4> side_widths{widths.top, widths.right, widths.bottom, widths.left};
  for (std::size_t i = 0; i < 4; ++i) {
    if (side_widths[i] <= 0 || colors[i].transparent()) continue;
    const auto& q = sides[i];
    cairo_move_to(cr, q[0], q[1]);
    for (std::size_t k = 2; k < 8; k += 2) cairo_line_to(cr, q[k], q[k + 1]);
    cairo_close_path(cr);
    set_color(cr, colors[i]);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void paint_outline(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box) {
  std::string_view kind = style.keyword(P::outline_style);
  double w = style.length(P::outline_width).value;
  css::Color color = style.color(P::outline_color);
  if (kind == "none" || kind == "hidden" || w <= 0 || box.empty() || color.transparent()) return;
  cairo_save(cr);
  if (kind == "dashed" || kind == "dotted") {
    double dash = kind == "dashed" ? 3 * w : w;
    cairo_set_dash(cr, &dash, 1, 0);
  }
  set_color(cr, color);
  cairo_set_line_width(cr, w);
  double radius = radius_of(style, box);
  // Opposite to a border, the path moves out by half the width: with the box at x 10 and a width
  // of 2 it runs at 9 and covers 8 to 10, just touching the box.
  rounded_rect(cr, box.x - w / 2, box.y - w / 2, box.width + w, box.height + w,
               radius > 0 ? radius + w / 2 : 0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace engine::paint
