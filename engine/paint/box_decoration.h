#pragma once

#include <cairo.h>

#include "engine/css/computed_style.h"
#include "engine/layout/geometry.h"

namespace engine::layout {
class ImageCache;
}

namespace engine::paint {

// The background of a box: its colour, then its image (repeated as
// "background-repeat" says, from "background-position"), inside the border
// box and its round corners.
void paint_background(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box,
                      layout::ImageCache& images);
// The four borders; equal sides with round corners are stroked as one shape.
void paint_borders(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box,
                   const layout::Edges& widths);
// The outline: a ring just outside the border box (round where it is), over
// whatever stands there; it takes no room in the layout.
void paint_outline(cairo_t* cr, const css::ComputedStyle& style, const layout::Rect& box);

}  // namespace engine::paint
