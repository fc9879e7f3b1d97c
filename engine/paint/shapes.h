#pragma once

#include <cairo.h>

#include "engine/css/computed_style.h"
#include "engine/layout/geometry.h"

namespace engine::paint {

// A rectangle path with round corners of `radius` (cut to half the shorter side).
void rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius);
void set_color(cairo_t* cr, const css::Color& color);
// The corner radius of a box's style, in pixels.
double radius_of(const css::ComputedStyle& style, const layout::Rect& box);

}  // namespace engine::paint
