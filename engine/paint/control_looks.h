#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include "dom/node.h"
#include "engine/layout/geometry.h"

namespace engine::paint {

// The plain looks of the built-in controls, drawn over the box the style
// painted: check boxes and radios with their mark when checked, edit boxes
// and drop-downs with their value (bullets in a password box) and a caret
// while focused. `content` is the content box in view coordinates.
void paint_control(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content);

// A scroller's thumb along its right edge, when its content is taller than it.
void paint_scroll_thumb(cairo_t* cr, const layout::Rect& client, int extent, int scroll);

}  // namespace engine::paint
