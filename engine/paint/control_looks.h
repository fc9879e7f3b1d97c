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

// The dotted ring of a focused button, check box, radio or link, around its border box.
void paint_focus_ring(cairo_t* cr, const dom::Node& node, const layout::Rect& border);
// The marker of a list item, left of its content; `baseline` is its first line's.
void paint_list_marker(cairo_t* cr, PangoContext* context, const dom::Node& node, const layout::Rect& content,
                       int baseline);

// A scroller's thumb along its right edge, when its content is taller than it.
void paint_scroll_thumb(cairo_t* cr, const layout::Rect& client, int extent, int scroll);

}  // namespace engine::paint
