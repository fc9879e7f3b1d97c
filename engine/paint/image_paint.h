#pragma once

#include <cairo.h>

#include "dom/node.h"
#include "engine/layout/geometry.h"
#include "engine/layout/page_layout.h"

namespace engine::paint {

// Draws the image an `img` or `picture` names by `src`, scaled to its
// content box. An animation shows its current frame; each paint arms a
// timer for that frame's delay that moves to the next frame and asks for a
// repaint, so an animation plays while it is painted and stops when it is not.
void paint_source_image(cairo_t* cr, layout::PageLayout& layout, dom::Node& node,
                        const layout::Rect& content);

}  // namespace engine::paint
