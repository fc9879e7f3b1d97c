/*
 * Turns style colours and corner radii into cairo sources and paths; filling or stroking the path
 * is left to the caller.
 */
#include "paint/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::paint {

void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  // A box of 100 by 20 asked for radius 30 gets 10.
  radius = std::min({radius, width / 2, height / 2});
  if (radius <= 0) {
    cairo_rectangle(cr, x, y, width, height);
    return;
  }
  // Keeps cairo from drawing a line from an earlier current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void set_color(cairo_t* cr, const css::Color& color) {
  cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
}

double radius_of(const css::ComputedStyle& style, const layout::Rect& box) {
  css::Length radius = style.length(css::Property::border_radius);
  // A percentage counts from the shorter side: 50% of 80 by 40 is 20. Other non-pixel units give
  // 0.
  double value = radius.unit == css::Length::Unit::percent
                     ? radius.value * std::min(box.width, box.height) / 100.0
                 : radius.is_px() ? radius.value
                                  : 0;
  return std::max(0.0, value);
}

}  // namespace engine::paint
